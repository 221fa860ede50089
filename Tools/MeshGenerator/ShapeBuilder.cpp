/*
 * Turns a ShapeParameters into an indexed triangle list with positions, normals and texture
 * coordinates. buildShape lets buildUnitShape fill a Builder with the named shape at roughly unit
 * size, centred on the origin with its main axis along +Y, then turns, scales and offsets the
 * vertices. Builder appends to one Geometry, so the indices its helpers return refer to the whole
 * list, and its planar texture mapping depends on the order of the calls. Random-looking shapes
 * draw their numbers from hashNoise, which keeps no state, so a seed gives the same numbers again.
 */
#include "ShapeBuilder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace
{
using Vec = std::array<float, 3>;
constexpr float pi = 3.14159265358979f;

Vec add(const Vec& a, const Vec& b) { return {{a[0] + b[0], a[1] + b[1], a[2] + b[2]}}; }
Vec sub(const Vec& a, const Vec& b) { return {{a[0] - b[0], a[1] - b[1], a[2] - b[2]}}; }
Vec scale(const Vec& a, float s) { return {{a[0] * s, a[1] * s, a[2] * s}}; }
float dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec cross(const Vec& a, const Vec& b)
{
  return {{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}};
}
// A vector too short to have a direction becomes +Y instead of dividing by zero, so degenerate
// faces and cancelled normal sums still yield a unit normal.
Vec normalised(const Vec& a)
{
  const float length = std::sqrt(dot(a, a));
  return length > 1e-12f ? scale(a, 1.0f / length) : Vec{{0.0f, 1.0f, 0.0f}};
}

// Collects triangles; every helper keeps counter-clockwise front faces.
class Builder
{
public:
  Geometry geometry;

  // Appends without looking for an equal vertex. Flat faces rely on this: neighbours at one
  // position keep separate normals and so a hard edge.
  std::uint32_t vertex(const Vec& position, const Vec& normal, float u, float v)
  {
    Geometry::Vertex vertex;
    vertex.position = position;
    vertex.normal = normal;
    vertex.uv = {{u, v}};
    geometry.vertices.push_back(vertex);
    return static_cast<std::uint32_t>(geometry.vertices.size() - 1);
  }

  void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c)
  {
    geometry.indices.insert(geometry.indices.end(), {a, b, c});
  }

  // A flat-shaded triangle as given.
  void flatTriangle(const Vec& a, const Vec& b, const Vec& c)
  {
    const Vec normal = normalised(cross(sub(b, a), sub(c, a)));
    // The three vertex calls may run in any order; each returns its own index, so the winding is
    // a, b, c regardless.
    triangle(vertex(a, normal, 0.0f, 1.0f), vertex(b, normal, 1.0f, 1.0f), vertex(c, normal, 0.5f, 0.0f));
  }

  // A flat-shaded triangle turned so that its front faces away from the interior point.
  void outwardTriangle(const Vec& a, const Vec& b, const Vec& c, const Vec& interior)
  {
    // Only the sign of the dot product matters, so this normal stays unnormalised. The interior
    // point must lie off the triangle's plane; at exactly zero the given order is kept.
    const Vec normal = cross(sub(b, a), sub(c, a));
    const Vec centre = scale(add(add(a, b), c), 1.0f / 3.0f);
    if (dot(normal, sub(centre, interior)) < 0.0f)
      flatTriangle(a, c, b);
    else
      flatTriangle(a, b, c);
  }

  // A flat quad a-b-c-d in counter-clockwise order seen from its front.
  void flatQuad(const Vec& a, const Vec& b, const Vec& c, const Vec& d, bool bothSides)
  {
    const Vec normal = normalised(cross(sub(b, a), sub(c, a)));
    const std::uint32_t first = vertex(a, normal, 0, 1), second = vertex(b, normal, 1, 1);
    const std::uint32_t third = vertex(c, normal, 1, 0), fourth = vertex(d, normal, 0, 0);
    triangle(first, second, third);
    triangle(first, third, fourth);
    if (bothSides)
    {
      // The back needs its own vertices because its normals are opposite. Its u runs the other way
      // (a has 1, b has 0) so that a texture isn't mirrored when seen from behind.
      const Vec back = scale(normal, -1.0f);
      const std::uint32_t e = vertex(a, back, 1, 1), f = vertex(b, back, 0, 1);
      const std::uint32_t g = vertex(c, back, 0, 0), h = vertex(d, back, 1, 0);
      triangle(e, g, f);
      triangle(e, h, g);
    }
  }

  // An axis-aligned box from its centre and size, faces outwards.
  void box(const Vec& centre, const Vec& size)
  {
    for (int axis = 0; axis < 3; ++axis)
    {
      for (int sign = -1; sign <= 1; sign += 2)
      {
        // Tangents t1 x t2 = normal, so the corners below run counter-clockwise.
        Vec normal{{0, 0, 0}}, t1{{0, 0, 0}}, t2{{0, 0, 0}};
        normal[axis] = static_cast<float>(sign);
        // t1 carries the sign along with the normal; with t2 fixed, that keeps the cross product
        // right on both sides. For +Y, t1 is +Z and t2 is +X; for -Y, t1 is -Z.
        t1[(axis + 1) % 3] = static_cast<float>(sign);
        t2[(axis + 2) % 3] = 1.0f;
        const Vec half = scale(size, 0.5f);
        auto corner = [&](float s1, float s2) {
          Vec p = centre;
          for (int k = 0; k < 3; ++k)
            p[k] += half[k] * (normal[k] + s1 * t1[k] + s2 * t2[k]);
          return p;
        };
        flatQuad(corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1), false);
      }
    }
  }

  // A smooth surface over u, v in [0, 1]; the front is the side of dP/du x dP/dv.
  // Normals are averaged over the faces meeting at a position, so seams and poles stay smooth.
  void surface(int uSegments, int vSegments, const std::function<Vec(float, float)>& point, bool bothSides)
  {
    // These two marks limit smoothing and the back copy to this call's part of the shared lists.
    // The grid has one more column and row than segments, so a closed seam has two vertices at one
    // position with u = 0 and u = 1: 4 by 2 segments give 15 vertices and 16 triangles.
    const std::uint32_t base = static_cast<std::uint32_t>(geometry.vertices.size());
    const std::size_t firstIndex = geometry.indices.size();
    for (int j = 0; j <= vSegments; ++j)
      for (int i = 0; i <= uSegments; ++i)
      {
        const float u = static_cast<float>(i) / uSegments, v = static_cast<float>(j) / vSegments;
        // The zero normal is a placeholder until smoothNormals runs. Texture v is flipped, so the
        // surface's v = 1 edge gets texture coordinate 0.
        vertex(point(u, v), Vec{{0, 0, 0}}, u, 1.0f - v);
      }
    const std::uint32_t row = static_cast<std::uint32_t>(uSegments + 1);
    for (int j = 0; j < vSegments; ++j)
      for (int i = 0; i < uSegments; ++i)
      {
        const std::uint32_t a = base + j * row + i;
        triangle(a, a + 1, a + row + 1);
        triangle(a, a + row + 1, a + row);
      }
    // This must come before the back side is added: both sides share positions, so their face
    // normals would cancel out and each vertex would fall back to +Y.
    smoothNormals(base, firstIndex);
    if (bothSides)
    {
      const std::uint32_t count = static_cast<std::uint32_t>(geometry.vertices.size()) - base;
      // The end is fixed beforehand because triangle appends to the list being read. Swapping the
      // second and third index reverses the winding for the back.
      const std::size_t indexEnd = geometry.indices.size();
      for (std::uint32_t k = 0; k < count; ++k)
      {
        Geometry::Vertex copy = geometry.vertices[base + k];
        copy.normal = scale(copy.normal, -1.0f);
        geometry.vertices.push_back(copy);
      }
      for (std::size_t k = firstIndex; k < indexEnd; k += 3)
        triangle(geometry.indices[k] + count, geometry.indices[k + 2] + count, geometry.indices[k + 1] + count);
    }
  }

  // A flat disc (or ring with inner radius) in the plane y, facing +Y or -Y.
  void disc(float outer, float inner, float y, bool up, int segments)
  {
    for (int i = 0; i < segments; ++i)
    {
      const float a0 = 2 * pi * i / segments, a1 = 2 * pi * (i + 1) / segments;
      const Vec o0{{outer * std::cos(a0), y, -outer * std::sin(a0)}};
      const Vec o1{{outer * std::cos(a1), y, -outer * std::sin(a1)}};
      const Vec i0{{inner * std::cos(a0), y, -inner * std::sin(a0)}};
      const Vec i1{{inner * std::cos(a1), y, -inner * std::sin(a1)}};
      // Without a hole the inner edge shrinks to a point, so a single triangle per segment is
      // enough; a quad would add one with no area.
      if (inner <= 0.0f)
      {
        if (up)
          flatTriangle(Vec{{0, y, 0}}, o0, o1);
        else
          flatTriangle(Vec{{0, y, 0}}, o1, o0);
      }
      else if (up)
        flatQuad(i0, o0, o1, i1, false);
      else
        flatQuad(i1, o1, o0, i0, false);
    }
    // Replaces the per-face coordinates just written by flatTriangle or flatQuad, so the texture
    // spans the whole disc instead of repeating in each segment.
    planarUVs();
  }

private:
  // Index of the first vertex planarUVs has not yet dealt with. Vertices before it keep their
  // coordinates.
  std::size_t planarFrom = 0;

  // Sums face normals per position in a map, then gives each vertex the normalised sum for its
  // position. The cross products are not normalised first, so larger faces weigh more, and the
  // zero-area triangles at poles add nothing.
  void smoothNormals(std::uint32_t base, std::size_t firstIndex)
  {
    std::map<std::array<long, 3>, Vec> sums;
    auto key = [](const Vec& p) {
      // Rounding to 1e-5 makes positions that differ only by float error share a key, such as the
      // two ends of a seam, where sin(2 * pi) is not exactly 0. 0.25 becomes 25000.
      return std::array<long, 3>{{std::lround(p[0] * 1e5f), std::lround(p[1] * 1e5f), std::lround(p[2] * 1e5f)}};
    };
    for (std::size_t k = firstIndex; k < geometry.indices.size(); k += 3)
    {
      const Vec& a = geometry.vertices[geometry.indices[k]].position;
      const Vec& b = geometry.vertices[geometry.indices[k + 1]].position;
      const Vec& c = geometry.vertices[geometry.indices[k + 2]].position;
      const Vec normal = cross(sub(b, a), sub(c, a));
      for (std::size_t m = 0; m < 3; ++m)
      {
        Vec& sum = sums[key(geometry.vertices[geometry.indices[k + m]].position)];
        sum = add(sum, normal);
      }
    }
    for (std::size_t k = base; k < geometry.vertices.size(); ++k)
      geometry.vertices[k].normal = normalised(sums[key(geometry.vertices[k].position)]);
  }

public:
  // Texture coordinates of the vertices added since the last call, projected on XZ.
  void planarUVs()
  {
    for (std::size_t k = planarFrom; k < geometry.vertices.size(); ++k)
    {
      Geometry::Vertex& v = geometry.vertices[k];
      // Maps -0.5..0.5 to 0..1 with z flipped: x = 0.5, z = -0.5 gives (1, 1). This assumes
      // unit-size positions, so it has to happen before buildShape scales them.
      v.uv = {{v.position[0] + 0.5f, 0.5f - v.position[2]}};
    }
    planarFrom = geometry.vertices.size();
  }
  void skipPlanarUVs() { planarFrom = geometry.vertices.size(); }
};

// Point on a circle in the XZ plane; angle grows counter-clockwise seen from +Y.
Vec circle(float radius, float angle, float y)
{
  return {{radius * std::cos(angle), y, -radius * std::sin(angle)}};
}

void buildUnitShape(Builder& b, const ShapeParameters& p)
{
  // Fewer than three segments cannot enclose an area, and zero would divide by zero in surface.
  const int n = std::max(3, p.detail);
  const float ratio = std::clamp(p.ratio, 0.0f, 1.0f);
  const std::string& s = p.shape;
  if (s == "Sphere")
  {
    // v runs from the south pole to the north pole, which makes dP/du x dP/dv point outwards. Half
    // as many segments suffice for v because it spans 180 degrees against 360 for u: with n = 16
    // both step by 22.5 degrees.
    b.surface(n, std::max(2, n / 2), [](float u, float v) {
      const float theta = pi * v;
      return circle(0.5f * std::sin(theta), 2 * pi * u, -0.5f * std::cos(theta));
    }, false);
  }
  else if (s == "Shell")
  {
    // A sphere seen from both sides: sky shells drawn around the camera, and domes seen from outside.
    b.surface(n, std::max(2, n / 2), [](float u, float v) {
      const float theta = pi * v;
      return circle(0.5f * std::sin(theta), 2 * pi * u, -0.5f * std::cos(theta));
    }, true);
  }
  else if (s == "LumpySphere")
  {
    // A sphere whose radius follows a few seeded waves over the direction.
    std::array<Vec, 4> directions;
    std::array<float, 4> phases;
    for (std::uint32_t k = 0; k < 4; ++k)
    {
      // Indices 0 to 11 feed the directions and 100 to 103 the phases, so no number is used twice.
      // Subtracting 0.5 lets components be negative.
      directions[k] = normalised(Vec{{hashNoise(p.seed, 3 * k) - 0.5f, hashNoise(p.seed, 3 * k + 1) - 0.5f,
                                      hashNoise(p.seed, 3 * k + 2) - 0.5f}});
      phases[k] = 2 * pi * hashNoise(p.seed, 100 + k);
    }
    const float amplitude = ratio;
    b.surface(n, std::max(2, n / 2), [&](float u, float v) {
      const float theta = pi * v;
      const Vec direction = circle(std::sin(theta), 2 * pi * u, -std::cos(theta));
      // The wave depends only on the direction, not on u and v, so the seam closes and the
      // vertices of a pole coincide.
      float wave = 0.0f;
      for (std::size_t k = 0; k < 4; ++k)
        wave += std::sin((2.0f + k) * dot(direction, directions[k]) + phases[k]) / (1.0f + k);
      // Dividing by 1 + amplitude keeps the peaks near the unit sphere: with amplitude 0.2, a wave
      // of 2 gives radius 0.5 and a wave of 0 gives about 0.417.
      const float radius = 0.5f * (1.0f + amplitude * wave * 0.5f) / (1.0f + amplitude);
      return scale(direction, radius);
    }, false);
  }
  else if (s == "Torus")
  {
    // Ring and tube radius add up to 0.5, so the outer edge stays put whatever the ratio. A ratio
    // of 0.4 gives tube 0.2, ring 0.3 and a hole of radius 0.1.
    const float tube = 0.5f * std::max(ratio, 0.01f), ring = 0.5f - tube;
    const int across = p.crossDetail > 0 ? p.crossDetail : n / 2;
    b.surface(n, std::max(3, across), [&](float u, float v) {
      const float psi = 2 * pi * v;
      return circle(ring + tube * std::cos(psi), 2 * pi * u, tube * std::sin(psi));
    }, false);
  }
  else if (s == "Cylinder" || s == "Tube" || s == "Cone")
  {
    const float top = s == "Cone" ? 0.0f : 0.5f;
    b.surface(n, 1, [&](float u, float v) { return circle(0.5f + (top - 0.5f) * v, 2 * pi * u, v - 0.5f); },
              s == "Tube");
    // Moves the mark past the wall, or the first cap's planarUVs would overwrite the wall's
    // wrapped coordinates.
    b.skipPlanarUVs();
    if (s != "Tube")
    {
      b.disc(0.5f, 0.0f, -0.5f, false, n);
      if (s == "Cylinder")
        b.disc(0.5f, 0.0f, 0.5f, true, n);
    }
  }
  else if (s == "Disc" || s == "Ring")
  {
    // The ratio is the band's width as a share of the radius: 0.2 gives an inner radius of 0.4,
    // and 1 closes the hole.
    const float inner = s == "Ring" ? 0.5f * (1.0f - std::max(ratio, 0.01f)) : 0.0f;
    b.disc(0.5f, inner, 0.0f, true, n);
    b.disc(0.5f, inner, 0.0f, false, n);
  }
  else if (s == "Quad" || s == "Grid")
  {
    const int cells = s == "Grid" ? std::max(1, p.detail) : 1;
    b.surface(cells, cells, [](float u, float v) { return Vec{{u - 0.5f, 0.0f, 0.5f - v}}; }, true);
  }
  else if (s == "Spiral")
  {
    const float turns = std::max(0.5f, ratio * 8.0f), width = 0.06f;
    b.surface(n * 4, 1, [&](float u, float v) {
      // The band is centred on radius 0.5 * u. It is clamped at 0 where it starts and at 0.5 where
      // it ends, since the outer edge would otherwise reach 0.53.
      const float radius = std::max(0.0f, 0.5f * u - width * 0.5f) + width * v;
      return circle(std::min(radius, 0.5f), 2 * pi * turns * u, 0.0f);
    }, true);
  }
  else if (s == "Frame")
  {
    const float t = std::max(0.5f * ratio, 0.01f);
    b.box(Vec{{0, 0, 0.5f - t / 2}}, Vec{{1, 1, t}});
    b.box(Vec{{0, 0, -0.5f + t / 2}}, Vec{{1, 1, t}});
    // The side bars are shortened by both end bars' thickness so that they meet without
    // overlapping: with t = 0.1 they are 0.8 long.
    b.box(Vec{{0.5f - t / 2, 0, 0}}, Vec{{t, 1, 1 - 2 * t}});
    b.box(Vec{{-0.5f + t / 2, 0, 0}}, Vec{{t, 1, 1 - 2 * t}});
  }
  else if (s == "Cross")
  {
    const float t = std::max(ratio, 0.02f);
    b.box(Vec{{0, 0, 0}}, Vec{{1, 1, t}});
    // Each arm starts at the face of the full-width bar, not at the centre, so the boxes don't
    // overlap: with t = 0.2 it spans z from 0.1 to 0.5.
    b.box(Vec{{0, 0, 0.25f + t / 4}}, Vec{{t, 1, 0.5f - t / 2}});
    b.box(Vec{{0, 0, -0.25f - t / 4}}, Vec{{t, 1, 0.5f - t / 2}});
  }
  else if (s == "Crystal")
  {
    const Vec o{{0, 0, 0}};
    const Vec x0{{-0.5f, 0, 0}}, x1{{0.5f, 0, 0}}, y0{{0, -0.5f, 0}}, y1{{0, 0.5f, 0}}, z0{{0, 0, -0.5f}}, z1{{0, 0, 0.5f}};
    for (const Vec& y : {y0, y1})
    {
      b.outwardTriangle(x1, z1, y, o);
      b.outwardTriangle(z1, x0, y, o);
      b.outwardTriangle(x0, z0, y, o);
      b.outwardTriangle(z0, x1, y, o);
    }
  }
  else if (s == "Arrow")
  {
    // Points along the main axis: a shaft and a four-sided head.
    const float head = 0.45f, shaft = 0.3f;
    b.box(Vec{{0, -0.5f + (1 - head) / 2, 0}}, Vec{{shaft, 1 - head, shaft}});
    const Vec apex{{0, 0.5f, 0}}, inside{{0, 0.5f - head * 0.5f, 0}};
    const float y = 0.5f - head;
    const Vec c0{{-0.5f, y, -0.5f}}, c1{{0.5f, y, -0.5f}}, c2{{0.5f, y, 0.5f}}, c3{{-0.5f, y, 0.5f}};
    b.outwardTriangle(c0, c1, apex, inside);
    b.outwardTriangle(c1, c2, apex, inside);
    b.outwardTriangle(c2, c3, apex, inside);
    b.outwardTriangle(c3, c0, apex, inside);
    b.outwardTriangle(c0, c1, c2, inside);
    b.outwardTriangle(c0, c2, c3, inside);
  }
  else if (s == "Ship")
  {
    // A low-poly hull: nose forward (+Z), swept wings, a raised canopy and a tail.
    const Vec nose{{0, 0, 0.5f}}, left{{-0.5f, -0.05f, -0.4f}}, right{{0.5f, -0.05f, -0.4f}};
    const Vec top{{0, 0.3f, -0.15f}}, bottom{{0, -0.2f, -0.1f}}, tail{{0, 0.05f, -0.5f}};
    // Decides the winding of every hull face below, so the corner order in the calls is free. When
    // moving a corner, keep this point behind all the faces, or some will turn inwards.
    const Vec inside{{0, 0, -0.15f}};
    b.outwardTriangle(nose, left, top, inside);
    b.outwardTriangle(nose, top, right, inside);
    b.outwardTriangle(nose, bottom, left, inside);
    b.outwardTriangle(nose, right, bottom, inside);
    b.outwardTriangle(left, tail, top, inside);
    b.outwardTriangle(top, tail, right, inside);
    b.outwardTriangle(left, bottom, tail, inside);
    b.outwardTriangle(bottom, right, tail, inside);
  }
  else // "Box" and anything unknown
  {
    b.box(Vec{{0, 0, 0}}, Vec{{1, 1, 1}});
  }
}

// Turns the unit shape's main axis (+Y) onto the requested one; every turn is a rotation,
// so the winding of the faces is kept.
Vec turn(const Vec& v, const std::string& axis)
{
  if (axis == "Z")
    return {{v[0], -v[2], v[1]}};
  if (axis == "-Z")
    return {{v[0], v[2], -v[1]}};
  if (axis == "X")
    return {{v[1], -v[0], v[2]}};
  if (axis == "-X")
    return {{-v[1], v[0], v[2]}};
  if (axis == "-Y")
    return {{v[0], -v[1], -v[2]}};
  // Reached for "Y" and for any name not matched above.
  return v;
}
} // namespace

const std::vector<std::string>& knownShapes()
{
  // Keep in step with the branches of buildUnitShape: a name absent there is built as a box, and a
  // name absent here is reported as unknown by isKnownShape.
  static const std::vector<std::string> shapes{"Box", "Sphere", "Shell", "LumpySphere", "Torus", "Cylinder", "Tube",
                                               "Cone", "Disc", "Ring", "Quad", "Grid", "Spiral", "Frame",
                                               "Cross", "Crystal", "Arrow", "Ship"};
  return shapes;
}

bool isKnownShape(const std::string& shape)
{
  const auto& shapes = knownShapes();
  return std::find(shapes.begin(), shapes.end(), shape) != shapes.end();
}

bool isKnownAxis(const std::string& axis)
{
  return axis == "X" || axis == "Y" || axis == "Z" || axis == "-X" || axis == "-Y" || axis == "-Z";
}

bool isFlatShape(const std::string& shape)
{
  // These are the shapes buildUnitShape emits with a front and a back layer at the same place. The
  // layers cancel in signedVolume, so its sign says nothing about their winding.
  return shape == "Shell" || shape == "Disc" || shape == "Ring" || shape == "Quad" || shape == "Grid" || shape == "Spiral" ||
         shape == "Tube";
}

Geometry buildShape(const ShapeParameters& parameters)
{
  Builder builder;
  buildUnitShape(builder, parameters);
  Geometry geometry = std::move(builder.geometry);
  Vec size;
  // A negative size would mirror the shape and turn its faces inside out, and a zero would break
  // the division of the normals below.
  for (int k = 0; k < 3; ++k)
    size[k] = std::max(std::fabs(parameters.size[k]), 1e-4f);
  for (Geometry::Vertex& v : geometry.vertices)
  {
    Vec position = turn(v.position, parameters.axis);
    Vec normal = turn(v.normal, parameters.axis);
    for (int k = 0; k < 3; ++k)
    {
      // Scaling follows the turn, so size refers to the final axes: a cylinder along X with size
      // (4, 1, 1) is 4 long. The offset is added last and is not scaled.
      position[k] = position[k] * size[k] + parameters.offset[k];
      // Normals are divided by the size so that they stay perpendicular under uneven scaling:
      // (0.707, 0.707, 0) with size (2, 1, 1) becomes about (0.447, 0.894, 0) once normalised.
      normal[k] /= size[k];
    }
    v.position = position;
    v.normal = normalised(normal);
  }
  return geometry;
}

// Sums the signed tetrahedra between the origin and each triangle. A closed mesh with outward
// counter-clockwise faces gives its positive volume wherever it lies, and an inside-out one gives
// the negative; each of the unit box's 12 triangles adds 1/12.
double signedVolume(const Geometry& geometry)
{
  double volume = 0.0;
  for (std::size_t k = 0; k + 2 < geometry.indices.size(); k += 3)
  {
    const Vec& a = geometry.vertices[geometry.indices[k]].position;
    const Vec& b = geometry.vertices[geometry.indices[k + 1]].position;
    const Vec& c = geometry.vertices[geometry.indices[k + 2]].position;
    volume += dot(a, cross(b, c)) / 6.0;
  }
  return volume;
}

float hashNoise(std::uint32_t seed, std::uint32_t index)
{
  std::uint32_t h = seed * 0x9E3779B9u ^ (index + 0x7F4A7C15u) * 0x85EBCA6Bu;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  // Keeps the top 24 bits, which a float holds exactly, and divides by 2^24. The result is at
  // least 0 and always below 1; using all 32 bits could round up to 1.
  return static_cast<float>(h >> 8) / 16777216.0f;
}
