// MeshGenerator: builds the game's meshes, textures and collision meshes from the media
// manifest. Usage: MeshGenerator <manifest.xml> <generated folder> <collision mesh folder>
// Writes <generated>/Meshes/*.mesh, <generated>/Textures/*.png and <collision>/*.obj.
// Exits with 1 when the manifest cannot be read, has a faulty entry or a file cannot be written.
#include "Manifest.h"
#include "MediaWriter.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
  if (argc != 4)
  {
    std::cerr << "usage: MeshGenerator <manifest.xml> <generated folder> <collision mesh folder>\n";
    return 2;
  }
  Manifest manifest;
  std::string error;
  std::vector<std::string> problems;
  if (!loadManifest(argv[1], manifest, error, problems))
  {
    std::cerr << "MeshGenerator: " << error << "\n";
    return 1;
  }
  for (const std::string& problem : problems)
    std::cerr << "MeshGenerator: " << argv[1] << ": " << problem << "\n";

  const std::filesystem::path generated(argv[2]);
  const std::string meshFolder = (generated / "Meshes").string();
  const std::string textureFolder = (generated / "Textures").string();
  const std::string collisionFolder = argv[3];
  std::error_code ignored;
  for (const std::string& folder : {meshFolder, textureFolder, collisionFolder})
    std::filesystem::create_directories(folder, ignored);

  int failures = 0;
  auto report = [&](bool written) {
    if (!written)
    {
      std::cerr << "MeshGenerator: " << error << "\n";
      ++failures;
    }
  };
  {
    MediaWriter writer(OGRE_PLUGIN_DIR_PATH);
    for (const MeshEntry& mesh : manifest.meshes)
      report(writer.writeMesh(mesh, meshFolder, error));
    for (const TextureEntry& texture : manifest.textures)
      report(writer.writeTexture(texture, textureFolder, error));
  }
  for (const CollisionEntry& entry : manifest.collisionMeshes)
    report(MediaWriter::writeCollisionMesh(entry, collisionFolder, error));

  std::cout << "MeshGenerator: " << manifest.meshes.size() << " meshes, " << manifest.textures.size()
            << " textures, " << manifest.collisionMeshes.size() << " collision meshes\n";
  return failures == 0 && problems.empty() ? 0 : 1;
}
