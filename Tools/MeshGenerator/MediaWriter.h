#ifndef MEDIA_WRITER_H
#define MEDIA_WRITER_H

#include "Manifest.h"

#include <memory>
#include <string>

namespace Ogre
{
class DefaultHardwareBufferManager;
class LogManager;
class Root;
}

// Writes the files of manifest entries through OGRE without a window: binary meshes
// (MeshSerializer), PNG textures (the STBI image codec), Wavefront collision meshes and Bullet
// shape files (btDefaultSerializer).
// Every file is written under a temporary name and renamed, so a reader never sees half a file.
class MediaWriter
{
public:
  // pluginFolder: where OGRE's plug-ins live (the PNG codec is loaded from there).
  explicit MediaWriter(const std::string& pluginFolder);
  ~MediaWriter();
  MediaWriter(const MediaWriter&) = delete;
  MediaWriter& operator=(const MediaWriter&) = delete;

  bool writeMesh(const MeshEntry& mesh, const std::string& folder, std::string& error);
  bool writeTexture(const TextureEntry& texture, const std::string& folder, std::string& error);
  // Writes a Wavefront or a Bullet shape file, as the entry's name says.
  static bool writeCollisionMesh(const CollisionEntry& entry, const std::string& folder, std::string& error);

private:
  std::unique_ptr<Ogre::LogManager> logManager;
  std::unique_ptr<Ogre::Root> root;
  std::unique_ptr<Ogre::DefaultHardwareBufferManager> bufferManager;
};

#endif
