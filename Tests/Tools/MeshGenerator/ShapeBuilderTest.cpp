#include "ShapeBuilder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct Extent
{
  std::array<float, 3> low{{1e9f, 1e9f, 1e9f}}, high{{-1e9f, -1e9f, -1e9f}};
};

Extent extentOf(const Geometry& geometry)
{
  Extent extent;
  for (const Geometry::Vertex& v : geometry.vertices)
    for (int k = 0; k < 3; ++k)
    {
      extent.low[k] = std::min(extent.low[k], v.position[k]);
      extent.high[k] = std::max(extent.high[k], v.position[k]);
    }
  return extent;
}
} // namespace

// Every shape, along every axis: valid indices, unit normals, inside its size box, and
// closed shapes wind their faces outwards (a wrong winding shows the inside of a mesh).
TEST(ShapeBuilderTest, EveryShapeIsWellFormedAlongEveryAxis)
{
  for (const std::string& shape : knownShapes())
    for (const char* axis : {"X", "Y", "Z", "-X", "-Y", "-Z"})
    {
      SCOPED_TRACE(shape + " along " + axis);
      ShapeParameters parameters;
      parameters.shape = shape;
      parameters.axis = axis;
      parameters.size = {{2.0f, 3.0f, 4.0f}};
      parameters.offset = {{10.0f, 0.0f, -5.0f}};
      parameters.seed = 3;
      const Geometry geometry = buildShape(parameters);
      ASSERT_FALSE(geometry.indices.empty());
      ASSERT_EQ(geometry.indices.size() % 3, 0u);
      for (std::uint32_t index : geometry.indices)
        ASSERT_LT(index, geometry.vertices.size());
      for (const Geometry::Vertex& v : geometry.vertices)
      {
        const float length = std::sqrt(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] + v.normal[2] * v.normal[2]);
        ASSERT_NEAR(length, 1.0f, 1e-3f);
      }
      const Extent extent = extentOf(geometry);
      for (int k = 0; k < 3; ++k)
      {
        EXPECT_GE(extent.low[k], parameters.offset[k] - parameters.size[k] / 2 - 1e-3f);
        EXPECT_LE(extent.high[k], parameters.offset[k] + parameters.size[k] / 2 + 1e-3f);
      }
      // Signed volume about the origin depends on the offset only through closed surfaces'
      // enclosed volume, which is offset-independent.
      const double volume = signedVolume(geometry);
      if (isFlatShape(shape))
        EXPECT_NEAR(volume, 0.0, 1e-3);
      else
        EXPECT_GT(volume, 0.05);
    }
}

TEST(ShapeBuilderTest, BoxFillsItsSizeAndAxisTurnsTheMainAxis)
{
  ShapeParameters box;
  box.size = {{2.0f, 3.0f, 4.0f}};
  EXPECT_NEAR(signedVolume(buildShape(box)), 24.0, 1e-4);

  // A cylinder's length follows its axis: along Z it is longest in Z.
  ShapeParameters cylinder;
  cylinder.shape = "Cylinder";
  cylinder.axis = "Z";
  cylinder.size = {{1.0f, 1.0f, 6.0f}};
  const Extent extent = extentOf(buildShape(cylinder));
  EXPECT_NEAR(extent.high[2] - extent.low[2], 6.0f, 1e-4f);
  EXPECT_NEAR(extent.high[0] - extent.low[0], 1.0f, 1e-4f);

  // An arrow points along its axis: its tip is the far end.
  ShapeParameters arrow;
  arrow.shape = "Arrow";
  arrow.axis = "-X";
  const Geometry geometry = buildShape(arrow);
  const Extent arrowExtent = extentOf(geometry);
  int tips = 0;
  for (const Geometry::Vertex& v : geometry.vertices)
    if (v.position[0] < arrowExtent.low[0] + 1e-4f)
    {
      EXPECT_NEAR(std::fabs(v.position[1]) + std::fabs(v.position[2]), 0.0f, 1e-4f);
      ++tips;
    }
  EXPECT_GT(tips, 0);
}

TEST(ShapeBuilderTest, LumpsFollowTheSeedAndRepeatExactly)
{
  ShapeParameters rock;
  rock.shape = "LumpySphere";
  rock.seed = 5;
  const Geometry first = buildShape(rock), again = buildShape(rock);
  rock.seed = 6;
  const Geometry other = buildShape(rock);
  ASSERT_EQ(first.vertices.size(), again.vertices.size());
  bool differs = false;
  for (std::size_t k = 0; k < first.vertices.size(); ++k)
  {
    EXPECT_EQ(first.vertices[k].position, again.vertices[k].position);
    differs = differs || first.vertices[k].position != other.vertices[k].position;
  }
  EXPECT_TRUE(differs);
}

// A torus has detail segments around its ring and, unless set apart, half as many around its tube.
TEST(ShapeBuilderTest, TorusTubeSegmentsFollowTheCrossDetail)
{
  ShapeParameters ring;
  ring.shape = "Torus";
  ring.detail = 24;
  EXPECT_EQ(buildShape(ring).indices.size(), 3u * 2u * 24u * 12u);
  ring.crossDetail = 6;
  EXPECT_EQ(buildShape(ring).indices.size(), 3u * 2u * 24u * 6u);
}

TEST(ShapeBuilderTest, UnknownShapeGivesABox)
{
  ShapeParameters parameters;
  parameters.shape = "Teapot";
  EXPECT_FALSE(isKnownShape("Teapot"));
  EXPECT_NEAR(signedVolume(buildShape(parameters)), 1.0, 1e-5);
}
