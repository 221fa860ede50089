#ifndef MANIFEST_H
#define MANIFEST_H

#include "ShapeBuilder.h"

#include <array>
#include <string>
#include <vector>

// One sub-mesh: its material and the shape it is built from.
struct SubMeshEntry
{
  std::string material;
  ShapeParameters shape;
  bool hasColour = false;
  std::array<float, 4> colour{{1.0f, 1.0f, 1.0f, 1.0f}}; // written as vertex colour when given
};

// A lower level of detail of a mesh: every sub-mesh built again with the given detail, drawn
// instead of the full mesh once the mesh's bounding sphere covers fewer than pixelArea pixels
// of the viewport. Its vertices go into the same vertex buffer, so the entity keeps its
// sub-entities and their materials whichever level is drawn.
struct LodLevel
{
  int detail = 0;
  float pixelArea = 0.0f;
};

struct MeshEntry
{
  std::string name; // file name, e.g. "asteroid0.mesh"
  std::vector<SubMeshEntry> subMeshes;
  std::vector<LodLevel> lodLevels; // from "Lod" children: detail falling, pixel area falling
};

// A collision mesh for the physics layer. A ".obj" name gives a Wavefront file (positions and
// triangles of one shape); a ".bcs" name gives a Bullet shape file: "Box" a box shape, "Compound"
// a compound of the entry's parts (each placed at its offset), "None" a file without shapes,
// any other shape the convex hull of its vertices.
struct CollisionEntry
{
  std::string name; // e.g. "asteroid0.obj"
  ShapeParameters shape;
  std::vector<ShapeParameters> parts; // "Part" children, for "Compound"

  bool isBulletFile() const;
};

struct TextureEntry
{
  std::string name;    // e.g. "ParticleTextured.png"
  std::string pattern; // see TexturePatterns.h
  int width = 64;
  int height = 64;
  std::array<float, 4> colour{{1.0f, 1.0f, 1.0f, 1.0f}};
  std::uint32_t seed = 0;
  // Lines of text written over the pattern ("Text", lines split at '|'), centred, from
  // textTop (a fraction of the height) down, each font pixel textScale texture pixels wide.
  std::vector<std::string> textLines;
  float textTop = 0.1f;
  int textScale = 1;
};

// The media manifest: every mesh, collision mesh and texture the build generates.
struct Manifest
{
  std::vector<MeshEntry> meshes;
  std::vector<CollisionEntry> collisionMeshes;
  std::vector<TextureEntry> textures;
};

// The sub-meshes a mesh file holds, each as the entries it is built from: a run of consecutive
// entries of one material, all with vertex colours or all without, becomes one sub-mesh and so
// one batch instead of one per entry. The entries keep their order, so overlapping blended parts
// still draw in the order the manifest gives.
std::vector<std::vector<const SubMeshEntry*>> drawnSections(const MeshEntry& mesh);

// Reads the manifest file. Returns false with a message for a missing or malformed file;
// entry problems (unknown shape, sub-mesh without material, bad count) are listed in
// `problems` and the entry is still read with defaults.
bool loadManifest(const std::string& path, Manifest& manifest, std::string& error,
                  std::vector<std::string>& problems);

#endif
