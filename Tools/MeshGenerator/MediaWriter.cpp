#include "MediaWriter.h"

#include "ShapeBuilder.h"
#include "TexturePatterns.h"

#include <OgreDefaultHardwareBufferManager.h>
#include <OgreException.h>
#include <OgreImage.h>
#include <OgreLogManager.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreMeshSerializer.h>
#include <OgrePixelCountLodStrategy.h>
#include <OgreSubMesh.h>
#include <OgreHardwareBufferManager.h>
#include <OgreRoot.h>

#include <btBulletCollisionCommon.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{
bool replaceFile(const std::string& temporary, const std::string& path, std::string& error)
{
  if (std::rename(temporary.c_str(), path.c_str()) != 0)
  {
    std::remove(temporary.c_str());
    error = "cannot move \"" + temporary + "\" to \"" + path + "\"";
    return false;
  }
  return true;
}

bool writeFile(const std::string& path, const char* bytes, std::size_t size, std::string& error)
{
  const std::string temporary = path + ".part";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(bytes, static_cast<std::streamsize>(size));
    if (!file.good())
    {
      error = "cannot write \"" + temporary + "\"";
      return false;
    }
  }
  return replaceFile(temporary, path, error);
}

// A Bullet shape for one shape entry: a box of its size, or the convex hull of its vertices.
// Offsets stay out of the shape; compound parts are placed by them.
btCollisionShape* buildBulletShape(ShapeParameters parameters)
{
  if (parameters.shape == "Box")
    return new btBoxShape(btVector3(parameters.size[0], parameters.size[1], parameters.size[2]) * 0.5f);
  parameters.offset = {{0.0f, 0.0f, 0.0f}};
  btConvexHullShape* hull = new btConvexHullShape();
  for (const Geometry::Vertex& v : buildShape(parameters).vertices)
    hull->addPoint(btVector3(v.position[0], v.position[1], v.position[2]), false);
  hull->recalcLocalAabb();
  return hull;
}

bool writeBulletShapeFile(const CollisionEntry& entry, const std::string& path, std::string& error)
{
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  btCollisionShape* shape = nullptr;
  if (entry.shape.shape == "Compound")
  {
    btCompoundShape* compound = new btCompoundShape();
    shapes.emplace_back(compound);
    for (const ShapeParameters& part : entry.parts)
    {
      shapes.emplace_back(buildBulletShape(part));
      const btTransform place(btQuaternion::getIdentity(), btVector3(part.offset[0], part.offset[1], part.offset[2]));
      compound->addChildShape(place, shapes.back().get());
    }
    shape = compound;
  }
  else if (entry.shape.shape != "None")
  {
    shapes.emplace_back(buildBulletShape(entry.shape));
    shape = shapes.back().get();
  }
  btDefaultSerializer serializer;
  serializer.startSerialization();
  if (shape)
    shape->serializeSingleShape(&serializer);
  serializer.finishSerialization();
  return writeFile(path, reinterpret_cast<const char*>(serializer.getBufferPointer()),
                   static_cast<std::size_t>(serializer.getCurrentBufferSize()), error);
}
// Writes the indices into the buffer in its index width.
template <typename Index>
void writeIndices(Ogre::HardwareIndexBuffer& buffer, const std::vector<std::uint32_t>& indices)
{
  std::vector<Index> values(indices.begin(), indices.end());
  buffer.writeData(0, values.size() * sizeof(Index), values.data(), true);
}

// Gives the mesh its lower levels of detail: index lists into the vertices the sub-meshes already
// hold (levelIndices: per sub-mesh, per level), chosen by the pixel area the mesh's bounding
// sphere covers on the viewport (so a smaller viewport, as in split screen, switches sooner, as
// it should).
void addLodLevels(Ogre::Mesh& mesh, const std::vector<LodLevel>& levels,
                  const std::vector<std::vector<std::vector<std::uint32_t>>>& levelIndices)
{
  if (levels.empty())
    return;
  Ogre::LodStrategy* strategy = Ogre::AbsolutePixelCountLodStrategy::getSingletonPtr();
  mesh.setLodStrategy(strategy);
  mesh._setLodInfo(static_cast<unsigned short>(levels.size() + 1));
  for (std::size_t level = 0; level < levels.size(); ++level)
  {
    Ogre::MeshLodUsage usage;
    usage.userValue = levels[level].pixelArea;
    usage.value = strategy->transformUserValue(usage.userValue);
    mesh._setLodUsage(static_cast<unsigned short>(level + 1), usage);
    for (unsigned short subIndex = 0; subIndex < mesh.getNumSubMeshes(); ++subIndex)
    {
      const std::vector<std::uint32_t>& part = levelIndices[subIndex][level];
      const Ogre::IndexData* full = mesh.getSubMesh(subIndex)->indexData;
      const Ogre::HardwareIndexBuffer::IndexType type = full->indexBuffer->getType();
      auto* indices = new Ogre::IndexData();
      indices->indexCount = part.size();
      indices->indexBuffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
          type, indices->indexCount, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
      if (type == Ogre::HardwareIndexBuffer::IT_16BIT)
        writeIndices<std::uint16_t>(*indices->indexBuffer, part);
      else
        writeIndices<std::uint32_t>(*indices->indexBuffer, part);
      mesh._setSubMeshLodFaceList(subIndex, static_cast<unsigned short>(level + 1), indices);
    }
  }
}
} // namespace

MediaWriter::MediaWriter(const std::string& pluginFolder)
{
  // A quiet log of our own before Root, so OGRE neither echoes to the console nor writes a file.
  logManager = std::make_unique<Ogre::LogManager>();
  logManager->createLog("MeshGenerator.log", true, false, true);
  root = std::make_unique<Ogre::Root>("", "", "");
  bufferManager = std::make_unique<Ogre::DefaultHardwareBufferManager>();
  Ogre::MaterialManager::getSingleton().initialise();
  root->loadPlugin(pluginFolder + "/Codec_STBI");
}

MediaWriter::~MediaWriter()
{
  // Meshes hold hardware buffers of the buffer manager: drop them before it goes.
  Ogre::MeshManager::getSingleton().removeAll();
  root.reset();
  bufferManager.reset();
  logManager.reset();
}

bool MediaWriter::writeMesh(const MeshEntry& mesh, const std::string& folder, std::string& error)
{
  try
  {
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::MeshPtr result;
    const std::vector<std::vector<const SubMeshEntry*>> sections = drawnSections(mesh);
    // Per sub-mesh, the indices of each lower level of detail.
    std::vector<std::vector<std::vector<std::uint32_t>>> levelIndices(sections.size());
    {
      Ogre::ManualObject manual(mesh.name);
      for (std::size_t section = 0; section < sections.size(); ++section)
      {
        const std::string& material = sections[section].front()->material;
        // The section keeps the material's name only when a material of that name exists.
        if (!materials.resourceExists(material, Ogre::RGN_DEFAULT))
          materials.create(material, Ogre::RGN_DEFAULT);
        manual.begin(material, Ogre::RenderOperation::OT_TRIANGLE_LIST, Ogre::RGN_DEFAULT);
        levelIndices[section].resize(mesh.lodLevels.size());
        std::uint32_t next = 0;
        // Appends a part's vertices and returns its indices moved on to where they now start.
        auto addPart = [&](const SubMeshEntry& sub, const Geometry& part) {
          for (const Geometry::Vertex& v : part.vertices)
          {
            manual.position(v.position[0], v.position[1], v.position[2]);
            manual.normal(v.normal[0], v.normal[1], v.normal[2]);
            manual.textureCoord(v.uv[0], v.uv[1]);
            if (sub.hasColour)
              manual.colour(sub.colour[0], sub.colour[1], sub.colour[2], sub.colour[3]);
          }
          std::vector<std::uint32_t> indices;
          indices.reserve(part.indices.size());
          for (std::uint32_t index : part.indices)
            indices.push_back(index + next);
          next += static_cast<std::uint32_t>(part.vertices.size());
          return indices;
        };
        for (const SubMeshEntry* sub : sections[section])
        {
          // Each part's lower levels' vertices follow its full level's in the same buffer; only
          // their own index lists name them.
          for (std::uint32_t index : addPart(*sub, buildShape(sub->shape)))
            manual.index(index);
          for (std::size_t level = 0; level < mesh.lodLevels.size(); ++level)
          {
            ShapeParameters coarser = sub->shape;
            coarser.detail = mesh.lodLevels[level].detail;
            const std::vector<std::uint32_t> indices = addPart(*sub, buildShape(coarser));
            levelIndices[section][level].insert(levelIndices[section][level].end(), indices.begin(), indices.end());
          }
        }
        manual.end();
      }
      result = manual.convertToMesh(mesh.name, Ogre::RGN_DEFAULT);
    }
    addLodLevels(*result, mesh.lodLevels, levelIndices);
    const std::string path = folder + "/" + mesh.name;
    const std::string temporary = path + ".part";
    Ogre::MeshSerializer().exportMesh(result.get(), temporary);
    Ogre::MeshManager::getSingleton().remove(result);
    return replaceFile(temporary, path, error);
  }
  catch (const Ogre::Exception& exception)
  {
    error = mesh.name + ": " + exception.getDescription();
    return false;
  }
}

bool MediaWriter::writeTexture(const TextureEntry& texture, const std::string& folder, std::string& error)
{
  try
  {
    std::vector<std::uint8_t> pixels = buildTexturePixels(texture);
    Ogre::Image image;
    image.loadDynamicImage(pixels.data(), texture.width, texture.height, 1, Ogre::PF_BYTE_RGBA);
    const std::string path = folder + "/" + texture.name;
    // The codec is chosen by the extension, so the temporary name keeps it at the end.
    const std::string temporary = folder + "/part." + texture.name;
    image.save(temporary);
    return replaceFile(temporary, path, error);
  }
  catch (const Ogre::Exception& exception)
  {
    error = texture.name + ": " + exception.getDescription();
    return false;
  }
}

bool MediaWriter::writeCollisionMesh(const CollisionEntry& entry, const std::string& folder, std::string& error)
{
  if (entry.isBulletFile())
    return writeBulletShapeFile(entry, folder + "/" + entry.name, error);
  const Geometry geometry = buildShape(entry.shape);
  std::ostringstream text;
  text << "# " << entry.name << ": " << entry.shape.shape << ", generated by MeshGenerator\n";
  for (const Geometry::Vertex& v : geometry.vertices)
    text << "v " << v.position[0] << ' ' << v.position[1] << ' ' << v.position[2] << '\n';
  for (std::size_t k = 0; k + 2 < geometry.indices.size(); k += 3)
    text << "f " << geometry.indices[k] + 1 << ' ' << geometry.indices[k + 1] + 1 << ' ' << geometry.indices[k + 2] + 1
         << '\n';
  const std::string bytes = text.str();
  return writeFile(folder + "/" + entry.name, bytes.data(), bytes.size(), error);
}
