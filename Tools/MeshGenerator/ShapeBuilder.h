#ifndef SHAPE_BUILDER_H
#define SHAPE_BUILDER_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Triangle geometry of one sub-mesh, independent of OGRE so that the same shapes feed
// both the binary meshes and the Wavefront collision meshes.
struct Geometry
{
  struct Vertex
  {
    std::array<float, 3> position{};
    std::array<float, 3> normal{};
    std::array<float, 2> uv{};
  };
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices; // triangle list, counter-clockwise front faces
};

// How to build one shape: a unit shape (fitting [-0.5, 0.5] on every axis),
// its main axis (+Y) turned onto `axis` ("X", "Y", "Z", "-X", "-Y", "-Z"), then scaled by
// size (in the mesh's own axes) and moved by offset.
struct ShapeParameters
{
  std::string shape = "Box";
  std::array<float, 3> size{{1.0f, 1.0f, 1.0f}};
  std::array<float, 3> offset{{0.0f, 0.0f, 0.0f}};
  std::string axis = "Y";
  int detail = 16;       // segments around a curve
  int crossDetail = 0;   // segments around a torus's tube; 0: half of detail
  float ratio = 0.25f;   // torus tube, ring band, frame border, cross bar, lump height, spiral turns / 8
  std::uint32_t seed = 0; // lumps and random shapes
};

// The shape names a manifest may use.
const std::vector<std::string>& knownShapes();
bool isKnownShape(const std::string& shape);
bool isKnownAxis(const std::string& axis);
// Flat shapes and shells are built double-sided and enclose no volume.
bool isFlatShape(const std::string& shape);

// Builds the shape; an unknown shape name gives a box (the caller reports it).
Geometry buildShape(const ShapeParameters& parameters);

// Signed volume enclosed by the triangles (positive when the faces point outwards).
double signedVolume(const Geometry& geometry);

// Deterministic hash noise in [0, 1) for a seed and an index: the same bytes on every
// machine, unlike the standard library's distributions.
float hashNoise(std::uint32_t seed, std::uint32_t index);

#endif
