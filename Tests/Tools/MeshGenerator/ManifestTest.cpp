/*
 * Checks that an XML manifest loads into mesh, collision and texture entries, and that mistakes in
 * it are reported. Most cases write a small document to disk, pass it to loadManifest and look at
 * the entries, the return value and the two outputs for trouble. A file that cannot be used as a
 * manifest gives false and an error text, while a faulty entry still gives true and adds a line to
 * the problems. The last case needs no file: it builds a mesh in memory and checks how
 * drawnSections groups its parts.
 */
#include "Manifest.h"
#include "TexturePatterns.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace
{
// Gives each case a folder named after the test, so cases running at the same time do not
// overwrite each other's Media.xml.
class ManifestTest : public ::testing::Test
{
protected:
  std::filesystem::path folder;

  void SetUp() override
  {
    folder = temporaryPath(std::string("ManifestTest_") +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Every call replaces the same Media.xml, so a text has to be loaded before the next one is
  // written.
  std::string write(const std::string& text)
  {
    const std::string path = (folder / "Media.xml").string();
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // caller loads the path.
    std::ofstream(path) << text;
    return path;
  }
};
} // namespace

TEST_F(ManifestTest, ReadsMeshesWithInheritedShapeAndSubMeshOverrides)
{
  const std::string path = write(R"(<?xml version="1.0" ?>
<MESHES>
  <MeshList Number="1">
    <Mesh Name="ship.mesh" Shape="Ship" SizeX="2" SizeY="1" SizeZ="3" ColourR="1" ColourG="0.5" ColourB="0">
      <SubMesh Material="FrameMain" />
      <SubMesh Material="ignition" Shape="Cone" Axis="-Z" OffsetZ="-1.5" Detail="8" Ratio="0.1" Seed="4" />
      <Lod Detail="12" PixelArea="400" />
      <Lod Detail="6" PixelArea="40.5" />
    </Mesh>
  </MeshList>
  <CollisionMeshList Number="1">
    <CollisionMesh Name="ship.obj" Shape="Ship" />
  </CollisionMeshList>
  <TextureList Number="1">
    <Texture Name="Spot.png" Pattern="Radial" Width="8" Height="4" />
  </TextureList>
</MESHES>)");
  Manifest manifest;
  std::string error;
  std::vector<std::string> problems;
  ASSERT_TRUE(loadManifest(path, manifest, error, problems)) << error;
  EXPECT_TRUE(problems.empty());
  // The counts are asserted, not just expected, because the lines after them index into the lists.
  ASSERT_EQ(manifest.meshes.size(), 1u);
  const MeshEntry& mesh = manifest.meshes[0];
  ASSERT_EQ(mesh.subMeshes.size(), 2u);
  // The first SubMesh element gives only a material, so its shape and colour can come only from
  // the Mesh element.
  EXPECT_EQ(mesh.subMeshes[0].shape.shape, "Ship");
  EXPECT_TRUE(mesh.subMeshes[0].hasColour);
  EXPECT_FLOAT_EQ(mesh.subMeshes[0].colour[1], 0.5f);
  const SubMeshEntry& engine = mesh.subMeshes[1];
  EXPECT_EQ(engine.material, "ignition");
  EXPECT_EQ(engine.shape.shape, "Cone");
  EXPECT_EQ(engine.shape.axis, "-Z");
  EXPECT_FLOAT_EQ(engine.shape.size[2], 3.0f); // inherited from the mesh
  EXPECT_FLOAT_EQ(engine.shape.offset[2], -1.5f);
  EXPECT_EQ(engine.shape.detail, 8);
  EXPECT_EQ(engine.shape.seed, 4u);
  ASSERT_EQ(mesh.lodLevels.size(), 2u);
  EXPECT_EQ(mesh.lodLevels[0].detail, 12);
  EXPECT_FLOAT_EQ(mesh.lodLevels[1].pixelArea, 40.5f);
  ASSERT_EQ(manifest.collisionMeshes.size(), 1u);
  ASSERT_EQ(manifest.textures.size(), 1u);
  // 8 by 4 pixels at four elements each make 128.
  EXPECT_EQ(buildTexturePixels(manifest.textures[0]).size(), 8u * 4u * 4u);
}

TEST_F(ManifestTest, MissingOrMalformedFileIsAnErrorNotACrash)
{
  Manifest manifest;
  std::string error;
  std::vector<std::string> problems;
  // Nothing has written this file, and the message has to name it.
  EXPECT_FALSE(loadManifest((folder / "none.xml").string(), manifest, error, problems));
  EXPECT_NE(error.find("none.xml"), std::string::npos);
  // In turn: no content at all, elements left unclosed, and well-formed XML with a different root
  // element.
  for (const char* text : {"", "<MESHES><MeshList>", "<?xml version=\"1.0\" ?>\n<OTHER />"})
  {
    // Without this, a message left by the previous load would satisfy the check below.
    error.clear();
    EXPECT_FALSE(loadManifest(write(text), manifest, error, problems)) << text;
    EXPECT_FALSE(error.empty());
  }
}

// Each faulty entry is reported; the generator then fails the build instead of writing a
// mesh that would miss a material or have the wrong shape.
TEST_F(ManifestTest, FaultyEntriesAreReported)
{
  struct Case
  {
    // The body is placed between the MESHES tags; expected is a fragment of the first problem's
    // text.
    const char* body;
    const char* expected;
  };
  // In the level-of-detail rows the mesh has detail 10. A level is reported for repeating 10, for
  // going down to 1, for giving no pixel area, and for raising the area from 50 to 80 while the
  // detail falls from 6 to 4.
  const Case cases[] = {
      {R"(<MeshList Number="1"><Mesh Name="a.mesh" Shape="Teapot"><SubMesh Material="M" /></Mesh></MeshList>)", "Teapot"},
      {R"(<MeshList Number="1"><Mesh Name="a.mesh"><SubMesh /></Mesh></MeshList>)", "without a material"},
      {R"(<MeshList Number="1"><Mesh Name="a.mesh" /></MeshList>)", "no sub-mesh"},
      {R"(<MeshList Number="3"><Mesh Name="a.mesh"><SubMesh Material="M" /></Mesh></MeshList>)", "Number"},
      {R"(<MeshList Number="2"><Mesh Name="a.mesh"><SubMesh Material="M" /></Mesh><Mesh Name="a.mesh"><SubMesh Material="M" /></Mesh></MeshList>)", "twice"},
      {R"(<MeshList Number="1"><Mesh Name="a.mesh" Axis="W"><SubMesh Material="M" /></Mesh></MeshList>)", "axis"},
      {R"(<TextureList Number="1"><Texture Name="t.png" Width="0" Height="9000" /></TextureList>)", "out of range"},
      // Levels of detail must lower both the detail and the pixel area, step by step.
      {R"(<MeshList Number="1"><Mesh Name="a.mesh" Detail="10"><SubMesh Material="M" /><Lod Detail="10" PixelArea="50" /></Mesh></MeshList>)", "level of detail"},
      {R"(<MeshList Number="1"><Mesh Name="a.mesh" Detail="10"><SubMesh Material="M" /><Lod Detail="1" PixelArea="50" /></Mesh></MeshList>)", "level of detail"},
      {R"(<MeshList Number="1"><Mesh Name="a.mesh" Detail="10"><SubMesh Material="M" /><Lod Detail="6" /></Mesh></MeshList>)", "level of detail"},
      {R"(<MeshList Number="1"><Mesh Name="a.mesh" Detail="10"><SubMesh Material="M" /><Lod Detail="6" PixelArea="50" /><Lod Detail="4" PixelArea="80" /></Mesh></MeshList>)", "level of detail"},
  };
  for (const Case& c : cases)
  {
    // Fresh for each row, so problems[0] belongs to this row and not to an earlier one.
    Manifest manifest;
    std::string error;
    std::vector<std::string> problems;
    ASSERT_TRUE(loadManifest(write(std::string("<MESHES>") + c.body + "</MESHES>"), manifest, error, problems));
    ASSERT_FALSE(problems.empty()) << c.body;
    EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
  }
}

// Bullet shape files accept "Compound" (with parts) and "None"; those words are no shapes for a
// Wavefront file, and a compound needs parts.
TEST_F(ManifestTest, BulletShapeFilesTakeCompoundPartsAndAShapelessEntry)
{
  const std::string path = write(R"(<?xml version="1.0" ?>
<MESHES>
  <CollisionMeshList Number="4">
    <CollisionMesh Name="twin.bcs" Shape="Compound">
      <Part Shape="Box" OffsetX="-1" />
      <Part Shape="Sphere" SizeX="2" OffsetX="1" />
    </CollisionMesh>
    <CollisionMesh Name="empty.bcs" Shape="None" />
    <CollisionMesh Name="lonely.bcs" Shape="Compound" />
    <CollisionMesh Name="wrong.obj" Shape="None" />
  </CollisionMeshList>
</MESHES>)");
  Manifest manifest;
  std::string error;
  std::vector<std::string> problems;
  ASSERT_TRUE(loadManifest(path, manifest, error, problems)) << error;
  // All four entries stay in the list, including the two that are reported as faulty.
  ASSERT_EQ(manifest.collisionMeshes.size(), 4u);
  const CollisionEntry& twin = manifest.collisionMeshes[0];
  EXPECT_TRUE(twin.isBulletFile());
  ASSERT_EQ(twin.parts.size(), 2u);
  EXPECT_EQ(twin.parts[1].shape, "Sphere");
  EXPECT_FLOAT_EQ(twin.parts[1].offset[0], 1.0f);
  EXPECT_FALSE(manifest.collisionMeshes[3].isBulletFile());
  // The exact count also shows that twin.bcs and empty.bcs raise no problem; the two reports
  // follow the manifest's order.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("lonely.bcs"), std::string::npos);
  EXPECT_NE(problems[1].find("wrong.obj"), std::string::npos);
}

// Runs of one material (with or without vertex colours throughout) make one sub-mesh each, in
// the manifest's order; a change of material or of vertex colours starts the next.
TEST_F(ManifestTest, ConsecutivePartsOfOneMaterialMakeOneSubMesh)
{
  auto part = [](const char* material, bool coloured) {
    SubMeshEntry entry;
    entry.material = material;
    entry.hasColour = coloured;
    return entry;
  };
  MeshEntry mesh;
  // The runs are A A, B, A, coloured A A, and C, hence 2, 1, 1, 2, 1. The fourth part stands
  // alone: B separates it from the first run, and the vertex colours separate it from the next.
  mesh.subMeshes = {part("A", false), part("A", false), part("B", false), part("A", false),
                    part("A", true),  part("A", true),  part("C", false)};
  // The sections hold pointers into mesh.subMeshes, so the mesh must outlive them and its list
  // must not change meanwhile.
  const std::vector<std::vector<const SubMeshEntry*>> sections = drawnSections(mesh);
  const std::vector<std::size_t> expected{2, 1, 1, 2, 1};
  ASSERT_EQ(sections.size(), expected.size());
  // Index of the section's first part in the mesh: 0, 2, 3, 4, then 6.
  std::size_t first = 0;
  for (std::size_t k = 0; k < sections.size(); ++k)
  {
    ASSERT_EQ(sections[k].size(), expected[k]) << "sub-mesh " << k;
    // Comparing addresses proves that the parts are the mesh's own, in order, with none skipped or
    // repeated.
    for (std::size_t i = 0; i < expected[k]; ++i)
      EXPECT_EQ(sections[k][i], &mesh.subMeshes[first + i]) << "sub-mesh " << k << " part " << i;
    first += expected[k];
  }
  EXPECT_TRUE(drawnSections(MeshEntry()).empty());
}
