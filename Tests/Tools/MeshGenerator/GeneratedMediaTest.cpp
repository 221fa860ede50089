// Loads everything the media pipeline generated, and every material and font script, through
// OGRE without a window, the way the game's resources.cfg serves them.
#include "Manifest.h"
#include "ShapeBuilder.h"
#include "Support/TestPaths.h"

#include <OgreConfigFile.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreFont.h>
#include <OgreFontManager.h>
#include <OgreImage.h>
#include <OgreHardwareBuffer.h>
#include <OgreLodStrategy.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreOverlaySystem.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <regex>
#include <set>

namespace
{
// Collects every warning and error OGRE logs while it parses the scripts.
class ProblemListener : public Ogre::LogListener
{
public:
  std::vector<std::string> problems;
  void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool, const Ogre::String&,
                     bool&) override
  {
    std::string lower = message;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (level >= Ogre::LML_WARNING || lower.find("error") != std::string::npos ||
        lower.find("not found") != std::string::npos || lower.find("cannot") != std::string::npos)
      problems.push_back(message);
  }
};

// One OGRE set-up for the whole binary: root without a render system, null texture manager,
// the overlay system for fonts, and the game's own resources.cfg.
class GeneratedMediaTest : public ::testing::Test
{
protected:
  static inline std::unique_ptr<Ogre::LogManager> logManager;
  static inline std::unique_ptr<Ogre::Root> root;
  static inline std::unique_ptr<Ogre::DefaultHardwareBufferManager> bufferManager;
  static inline std::unique_ptr<Ogre::DefaultTextureManager> textureManager;
  static inline std::unique_ptr<Ogre::OverlaySystem> overlaySystem;
  static inline ProblemListener listener;
  static inline Manifest manifest;

  static void SetUpTestSuite()
  {
    logManager = std::make_unique<Ogre::LogManager>();
    logManager->createLog("GeneratedMediaTest.log", true, false, true)->addListener(&listener);
    root = std::make_unique<Ogre::Root>("", "", "");
    root->loadPlugin(std::string(OGRE_PLUGIN_DIR_PATH) + "/Codec_STBI");
    bufferManager = std::make_unique<Ogre::DefaultHardwareBufferManager>();
    textureManager = std::make_unique<Ogre::DefaultTextureManager>();
    overlaySystem = std::make_unique<Ogre::OverlaySystem>();
    Ogre::MaterialManager::getSingleton().initialise();

    // The game reads this file the same way: section = group, key = archive type, value = folder.
    Ogre::ConfigFile resources;
    resources.load("..//Configuration//Ogre//resources.cfg", "\t:=", true);
    // The post-effect scripts hold GLSL programs, which only a render system can parse; the
    // compositor tests load them with a window.
    for (const auto& section : resources.getSettingsBySection())
      for (const auto& setting : section.second)
        if (setting.second.find("PostEffects") == std::string::npos)
          Ogre::ResourceGroupManager::getSingleton().addResourceLocation(setting.second, setting.first, section.first);
    Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();

    std::string error;
    std::vector<std::string> problems;
    loadManifest(testPath(MEDIA_MANIFEST), manifest, error, problems);
  }

  static void TearDownTestSuite()
  {
    // The null texture manager unregisters from the resource groups, so it goes before Root,
    // once no material holds its textures; the buffer manager goes after Root.
    overlaySystem.reset();
    Ogre::MeshManager::getSingleton().removeAll();
    Ogre::MaterialManager::getSingleton().removeAll();
    textureManager.reset();
    root.reset();
    bufferManager.reset();
    logManager.reset();
  }

  static bool exists(const std::string& name)
  {
    return Ogre::ResourceGroupManager::getSingleton().resourceExists(Ogre::RGN_DEFAULT, name);
  }
};
} // namespace

TEST_F(GeneratedMediaTest, ScriptsParseWithoutAnyLoggedProblem)
{
  for (const std::string& problem : listener.problems)
    ADD_FAILURE() << problem;
}

TEST_F(GeneratedMediaTest, EveryManifestMeshLoadsWithItsSubMeshesAndExistingMaterials)
{
  ASSERT_GE(manifest.meshes.size(), 240u);
  for (const MeshEntry& entry : manifest.meshes)
  {
    SCOPED_TRACE(entry.name);
    Ogre::MeshPtr mesh;
    ASSERT_NO_THROW(mesh = Ogre::MeshManager::getSingleton().load(entry.name, Ogre::RGN_DEFAULT));
    // Consecutive parts of one material are one sub-mesh holding every part's triangles.
    const std::vector<std::vector<const SubMeshEntry*>> sections = drawnSections(entry);
    ASSERT_EQ(mesh->getNumSubMeshes(), sections.size());
    for (std::size_t k = 0; k < sections.size(); ++k)
    {
      const Ogre::SubMesh* subMesh = mesh->getSubMesh(static_cast<unsigned short>(k));
      const std::string& material = subMesh->getMaterialName();
      EXPECT_EQ(material, sections[k].front()->material);
      EXPECT_TRUE(Ogre::MaterialManager::getSingleton().resourceExists(material, Ogre::RGN_DEFAULT))
          << "no material script defines " << material;
      std::size_t partIndices = 0;
      for (const SubMeshEntry* part : sections[k])
        partIndices += buildShape(part->shape).indices.size();
      EXPECT_EQ(subMesh->indexData->indexCount, partIndices) << "sub-mesh " << k;
    }
    EXPECT_GT(mesh->getBoundingSphereRadius(), 0.0f);
    Ogre::MeshManager::getSingleton().remove(mesh);
  }
}

// A mesh with levels of detail draws fewer triangles the fewer pixels it covers, each level's
// indices stay inside the vertices the sub-mesh holds, and the full level is drawn when it is large.
TEST_F(GeneratedMediaTest, LevelsOfDetailDrawFewerTrianglesAsTheMeshCoversFewerPixels)
{
  int meshesWithLevels = 0;
  for (const MeshEntry& entry : manifest.meshes)
  {
    if (entry.lodLevels.empty())
      continue;
    SCOPED_TRACE(entry.name);
    ++meshesWithLevels;
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().load(entry.name, Ogre::RGN_DEFAULT);
    ASSERT_EQ(mesh->getNumLodLevels(), entry.lodLevels.size() + 1);
    const Ogre::LodStrategy* strategy = mesh->getLodStrategy();
    ASSERT_NE(strategy, nullptr);
    // Pixel areas from well above the first level's threshold to well below the last one's.
    std::vector<float> areas{entry.lodLevels.front().pixelArea * 100.0f};
    for (const LodLevel& level : entry.lodLevels)
      areas.push_back(level.pixelArea * 0.5f);
    std::size_t previousIndices = std::numeric_limits<std::size_t>::max();
    for (std::size_t k = 0; k < areas.size(); ++k)
    {
      const Ogre::ushort level = mesh->getLodIndex(strategy->transformUserValue(areas[k]));
      EXPECT_EQ(level, k) << "pixel area " << areas[k];
      std::size_t indices = 0;
      for (unsigned short sub = 0; sub < mesh->getNumSubMeshes(); ++sub)
      {
        const Ogre::SubMesh* subMesh = mesh->getSubMesh(sub);
        const Ogre::IndexData* data = level == 0 ? subMesh->indexData : subMesh->mLodFaceList[level - 1];
        ASSERT_NE(data, nullptr);
        indices += data->indexCount;
        const Ogre::VertexData* vertices = subMesh->useSharedVertices ? mesh->sharedVertexData : subMesh->vertexData;
        Ogre::HardwareBufferLockGuard lock(data->indexBuffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
        for (std::size_t i = 0; i < data->indexCount; ++i)
        {
          const std::size_t index = data->indexBuffer->getType() == Ogre::HardwareIndexBuffer::IT_16BIT
                                        ? static_cast<const std::uint16_t*>(lock.pData)[i]
                                        : static_cast<const std::uint32_t*>(lock.pData)[i];
          ASSERT_LT(index, vertices->vertexCount);
        }
      }
      EXPECT_LT(indices, previousIndices) << "level " << level;
      previousIndices = indices;
    }
    Ogre::MeshManager::getSingleton().remove(mesh);
  }
  EXPECT_GT(meshesWithLevels, 0);
}

// Every mesh file name the game's code or data quotes must be generated; a name added there
// without a manifest line fails here instead of as an empty scene at run time.
TEST_F(GeneratedMediaTest, EveryMeshNamedInTheCodeAndDataIsInTheManifest)
{
  std::set<std::string> listed;
  for (const MeshEntry& entry : manifest.meshes)
    listed.insert(entry.name);
  const std::regex quotedMesh("\"([A-Za-z0-9_\\-]+\\.mesh)\"");
  int found = 0;
  for (const char* folder : {"Source", "XML"})
    for (const auto& file : std::filesystem::recursive_directory_iterator(std::string(testPath(GAME_SOURCE_DIR)) + "/" + folder))
    {
      const std::string extension = file.path().extension().string();
      if (!file.is_regular_file() || (extension != ".cpp" && extension != ".h" && extension != ".xml"))
        continue;
      std::ifstream stream(file.path());
      const std::string text((std::istreambuf_iterator<char>(stream)), {});
      for (std::sregex_iterator match(text.begin(), text.end(), quotedMesh), end; match != end; ++match)
      {
        ++found;
        EXPECT_TRUE(listed.count((*match)[1].str())) << file.path() << " names " << (*match)[1] << ", which is not generated";
      }
    }
  EXPECT_GT(found, 0);
}

// The game tints parts of a model by material-name prefix ("AltarLight", "Compass", ...) or finds
// them by a part of the name ("GateDoor"); a model without such a sub-mesh would never take its colour.
TEST_F(GeneratedMediaTest, MeshesCarryTheMaterialNamesTheGameTints)
{
  struct Expectation
  {
    const char* mesh;
    std::vector<const char*> prefixes;
  };
  const Expectation expectations[] = {
      {"hit0-1.mesh", {"AltarLight"}},        {"hit1-1.mesh", {"AltarLight"}},
      {"hit2-1.mesh", {"AltarLight"}},        {"hit0-2.mesh", {"AltarLight"}},
      {"hit1-2.mesh", {"AltarLight"}},        {"hit2-2.mesh", {"AltarLight"}},
      {"hitaxis.mesh", {"AltarLight"}},       {"hudmessage.mesh", {"AltarLight"}},
      {"hudbar.mesh", {"AltarLight"}},        {"hudaxis.mesh", {"AltarLight"}},
      {"armouricon.mesh", {"AltarLight"}},    {"ouranos0.mesh", {"AltarGlyph", "AltarLight"}},
      {"ouranos1.mesh", {"AltarGlyph", "AltarLight"}}, {"ouranos2.mesh", {"AltarGlyph", "AltarLight"}},
      {"tourglobe.mesh", {"AltarLight"}},     {"solarfilter.mesh", {"SolarFilter", "AltarLight"}},
      {"mapunit.mesh", {"AltarLight"}},       {"maplocation.mesh", {"AltarLight"}},
      {"maproute.mesh", {"AltarLight"}},      {"mapsun.mesh", {"AltarLight"}},
      {"cursorleft.mesh", {"AltarLight"}},    {"cursorright.mesh", {"AltarLight"}},
      {"gear0.mesh", {"AltarLight"}},         {"gear3.mesh", {"AltarLight"}},
      {"tickermarker.mesh", {"Compass"}},     {"tickerpending.mesh", {"Compass"}},
      {"compasspointer.mesh", {"Compass"}},   {"enginegate.mesh", {"GateMarker", "GateDoor"}},
      {"hook0.mesh", {"Projectile"}},         {"v0.mesh", {"Compass", "VantoLight", "ignition", "FrameMain"}},
      {"vantora0.mesh", {"VantoLight"}},      {"milestonecenter.mesh", {"AltarLight"}}};
  std::map<std::string, const MeshEntry*> byName;
  for (const MeshEntry& entry : manifest.meshes)
    byName[entry.name] = &entry;
  for (const Expectation& e : expectations)
  {
    SCOPED_TRACE(e.mesh);
    ASSERT_TRUE(byName.count(e.mesh)) << "not in the manifest";
    for (const char* prefix : e.prefixes)
    {
      bool carried = false;
      for (const SubMeshEntry& sub : byName[e.mesh]->subMeshes)
        carried = carried || sub.material.rfind(prefix, 0) == 0;
      EXPECT_TRUE(carried) << "no sub-mesh material starts with " << prefix;
    }
  }
}

TEST_F(GeneratedMediaTest, EveryTextureAMaterialUsesExists)
{
  int units = 0;
  for (auto& resource : Ogre::MaterialManager::getSingleton().getResourceIterator())
  {
    const Ogre::MaterialPtr material = Ogre::static_pointer_cast<Ogre::Material>(resource.second);
    if (material->getGroup() != Ogre::RGN_DEFAULT)
      continue;
    for (const Ogre::Technique* technique : material->getTechniques())
      for (const Ogre::Pass* pass : technique->getPasses())
        for (const Ogre::TextureUnitState* unit : pass->getTextureUnitStates())
        {
          ++units;
          EXPECT_TRUE(exists(unit->getTextureName()))
              << material->getName() << " uses the missing texture \"" << unit->getTextureName() << "\"";
        }
  }
  EXPECT_GT(units, 10);
}

// The materials the game looks up by name or by name prefix, and which of them glow.
TEST_F(GeneratedMediaTest, NamedMaterialsExistAndGlowingOnesHaveAGlowTechnique)
{
  struct Expectation
  {
    const char* name;
    bool glowTechnique; // Invisible has one too, so it stays invisible in the glow pass
  };
  const Expectation expectations[] = {
      {"Invisible", true}, {"AltarInvisible", true}, {"LineMaterial", false}, {"Compass", true},
      {"LightRibbonTrail", true}, {"LightRibbonTrailTurbulence", true}, {"LightRibbonTrailTurbulenceHigh", true},
      {"ParticleTextured", false}, {"Cloud0", false}, {"Cloud1", false}, {"Ether", true}, {"StarDust0", true},
      {"StarDust1", true}, {"StarDust2", true}, {"AltarLight", true}, {"AltarGlyph", false}, {"SolarFilter", false},
      {"ignition", true}, {"Crystal", true}, {"DarkCrystal", true}, {"GateMarker", true}, {"GateDoor", false},
      {"VantoLight", true}, {"VitalCore", true}, {"VantoCapsule", true}, {"VantoLink", true}, {"MarbleEye", true},
      {"FoePointer", true}, {"BoostCharge", true}, {"Propeller", true}, {"ruby", true}, {"FrameMain", false},
      {"FrameAntagonist", false}, {"SoulCore", true}, {"SoulCapsule", true}, {"CuboidGlyphSolar", true},
      {"Projectile", true}, {"WhiteChrome", false}};
  for (const Expectation& e : expectations)
  {
    SCOPED_TRACE(e.name);
    const Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(e.name, Ogre::RGN_DEFAULT);
    ASSERT_TRUE(material);
    bool glows = false;
    for (const Ogre::Technique* technique : material->getTechniques())
      glows = glows || technique->getSchemeName() == "Glow";
    EXPECT_EQ(glows, e.glowTechnique);
  }
  // The screen effects measure the sprite picture through the first texture unit.
  const Ogre::MaterialPtr particle = Ogre::MaterialManager::getSingleton().getByName("ParticleTextured");
  ASSERT_TRUE(particle);
  ASSERT_GT(particle->getTechnique(0)->getPass(0)->getNumTextureUnitStates(), 0u);
  // Invisible draws nothing, in the glow pass either.
  const Ogre::MaterialPtr invisible = Ogre::MaterialManager::getSingleton().getByName("Invisible");
  for (const Ogre::Technique* technique : invisible->getTechniques())
    EXPECT_FALSE(technique->getPass(0)->getColourWriteEnabled());
}

TEST_F(GeneratedMediaTest, PicturesHaveTheirSizes)
{
  struct Picture
  {
    const char* file;
    Ogre::uint32 width, height;
  };
  // The title screen lays "MLogo" across the window: it is drawn large enough for that.
  const Picture pictures[] = {{"MLogo.png", 1024, 512},         {"Glyph1.png", 64, 16},    {"Glyph3.png", 64, 16},
                              {"SelectionGlyph.png", 256, 512}, {"QuickStart.png", 512, 512}, {"Palvenko.png", 62, 62},
                              {"DLogo.png", 512, 512},         {"TechLogo.png", 512, 512}, {"PartnerLogo.png", 512, 512}};
  for (const Picture& p : pictures)
  {
    SCOPED_TRACE(p.file);
    Ogre::Image image;
    ASSERT_NO_THROW(image.load(p.file, Ogre::RGN_DEFAULT));
    EXPECT_EQ(image.getWidth(), p.width);
    EXPECT_EQ(image.getHeight(), p.height);
    EXPECT_TRUE(image.getHasAlpha());
  }
}

TEST_F(GeneratedMediaTest, GameFontsAreTrueTypeOverInstalledFiles)
{
  struct FontExpectation
  {
    const char* name;
    float size;
    unsigned resolution;
  };
  for (const FontExpectation& f : {FontExpectation{"Latin", 16, 96}, FontExpectation{"Koine", 16, 96},
                                   FontExpectation{"MultiLanguage", 24, 192}, FontExpectation{"UserName", 24, 192}})
  {
    SCOPED_TRACE(f.name);
    const Ogre::FontPtr font = Ogre::FontManager::getSingleton().getByName(f.name, Ogre::RGN_DEFAULT);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->getType(), Ogre::FT_TRUETYPE);
    EXPECT_FLOAT_EQ(font->getTrueTypeSize(), f.size);
    EXPECT_EQ(font->getTrueTypeResolution(), f.resolution);
    EXPECT_TRUE(exists(font->getSource())) << font->getSource();
  }
}

// Wavefront meshes hold triangles; Bullet shape files start with Bullet's header (whether they
// load back is the physics tests' business).
TEST_F(GeneratedMediaTest, CollisionMeshesAreWavefrontTrianglesOrBulletFiles)
{
  ASSERT_FALSE(manifest.collisionMeshes.empty());
  for (const CollisionEntry& entry : manifest.collisionMeshes)
  {
    std::ifstream file("..//Media//CollisionMeshes//" + entry.name, std::ios::binary);
    ASSERT_TRUE(file.good()) << entry.name;
    if (entry.isBulletFile())
    {
      char header[7] = {};
      file.read(header, 6);
      EXPECT_STREQ(header, "BULLET") << entry.name;
      continue;
    }
    int vertices = 0, faces = 0;
    for (std::string line; std::getline(file, line);)
    {
      vertices += line.rfind("v ", 0) == 0;
      faces += line.rfind("f ", 0) == 0;
    }
    EXPECT_GE(vertices, 4) << entry.name;
    EXPECT_GE(faces, 4) << entry.name;
  }
}

// Same manifest, same bytes: two runs of the generator into fresh folders.
TEST_F(GeneratedMediaTest, GeneratorIsDeterministic)
{
  namespace fs = std::filesystem;
  const fs::path base = fs::temp_directory_path() / ("GeneratedMediaTest_" + std::to_string(::getpid()));
  const fs::path first = base / "first", second = base / "second";
  for (const fs::path& out : {first, second})
  {
    const std::string command = std::string("\"") + testPath(MESH_GENERATOR) + "\" \"" + testPath(MEDIA_MANIFEST) + "\" \"" +
                                (out / "Generated").string() + "\" \"" + (out / "Collision").string() + "\" > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  int compared = 0;
  for (const auto& file : fs::recursive_directory_iterator(first))
  {
    if (!file.is_regular_file())
      continue;
    const fs::path other = second / fs::relative(file.path(), first);
    std::ifstream a(file.path(), std::ios::binary), b(other, std::ios::binary);
    const std::string bytesA((std::istreambuf_iterator<char>(a)), {}), bytesB((std::istreambuf_iterator<char>(b)), {});
    EXPECT_FALSE(bytesA.empty()) << file.path();
    EXPECT_EQ(bytesA, bytesB) << file.path();
    ++compared;
  }
  EXPECT_EQ(compared, static_cast<int>(manifest.meshes.size() + manifest.textures.size() +
                                       manifest.collisionMeshes.size()));
  fs::remove_all(base);
}
