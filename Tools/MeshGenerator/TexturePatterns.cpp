#include "TexturePatterns.h"

#include "ShapeBuilder.h"

#include <algorithm>
#include <cmath>

namespace
{
float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Value noise over a lattice of the given cell count, wrapping so that the texture tiles.
float valueNoise(std::uint32_t seed, float x, float y, int cells)
{
  const float fx = x * cells, fy = y * cells;
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const float tx = smooth(fx - x0), ty = smooth(fy - y0);
  auto at = [&](int i, int j) {
    const int wi = ((i % cells) + cells) % cells, wj = ((j % cells) + cells) % cells;
    return hashNoise(seed, static_cast<std::uint32_t>(wj * cells + wi));
  };
  const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
  const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
  return top + (bottom - top) * ty;
}

float fractalNoise(std::uint32_t seed, float x, float y)
{
  float sum = 0.0f, weight = 0.5f;
  for (int octave = 0; octave < 4; ++octave, weight *= 0.5f)
    sum += weight * valueNoise(seed + octave, x, y, 4 << octave);
  return sum / 0.9375f;
}

// A 5 x 7 pixel font of our own for the texts some pictures carry (capitals, digits and a few
// signs; other characters are left blank). Each glyph is seven rows of five bits, top row first.
struct Glyph
{
  char character;
  std::uint8_t rows[7];
};
constexpr Glyph glyphs[] = {
  {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}}, {'C', {14, 17, 16, 16, 16, 17, 14}},
  {'D', {30, 17, 17, 17, 17, 17, 30}}, {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
  {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}}, {'I', {14, 4, 4, 4, 4, 4, 14}},
  {'J', {7, 2, 2, 2, 2, 18, 12}},      {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
  {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 25, 21, 19, 17, 17, 17}}, {'O', {14, 17, 17, 17, 17, 17, 14}},
  {'P', {30, 17, 17, 30, 16, 16, 16}}, {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
  {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},       {'U', {17, 17, 17, 17, 17, 17, 14}},
  {'V', {17, 17, 17, 17, 17, 10, 4}},  {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
  {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},     {'0', {14, 17, 19, 21, 25, 17, 14}},
  {'1', {4, 12, 4, 4, 4, 4, 14}},      {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {30, 1, 1, 14, 1, 1, 30}},
  {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},   {'6', {6, 8, 16, 30, 17, 17, 14}},
  {'7', {31, 1, 2, 4, 8, 8, 8}},       {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
  {'-', {0, 0, 0, 31, 0, 0, 0}},       {'/', {1, 1, 2, 4, 8, 16, 16}},      {':', {0, 4, 4, 0, 4, 4, 0}},
  {'.', {0, 0, 0, 0, 0, 12, 12}},      {',', {0, 0, 0, 0, 12, 4, 8}},       {'!', {4, 4, 4, 4, 4, 0, 4}},
  {'+', {0, 4, 4, 31, 4, 4, 0}},
};

const Glyph* findGlyph(char character)
{
  const char upper = character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A') : character;
  for (const Glyph& glyph : glyphs)
    if (glyph.character == upper)
      return &glyph;
  return nullptr;
}

// Whether texture pixel x, y lies on a lit pixel of the entry's text lines: each line is
// centred, the first starting at textTop of the height, one glyph cell 6 x 10 font pixels.
bool onText(const TextureEntry& t, int x, int y)
{
  const int scale = std::max(1, t.textScale);
  const int lineHeight = 10 * scale, advance = 6 * scale;
  const int top = static_cast<int>(t.textTop * static_cast<float>(t.height));
  if (y < top)
    return false;
  const std::size_t line = static_cast<std::size_t>((y - top) / lineHeight);
  if (line >= t.textLines.size())
    return false;
  const std::string& text = t.textLines[line];
  const int row = ((y - top) % lineHeight) / scale;
  const int left = (t.width - static_cast<int>(text.size()) * advance + scale) / 2;
  if (row >= 7 || x < left)
    return false;
  const std::size_t index = static_cast<std::size_t>((x - left) / advance);
  const int column = ((x - left) % advance) / scale;
  if (index >= text.size() || column >= 5)
    return false;
  const Glyph* glyph = findGlyph(text[index]);
  return glyph && (glyph->rows[row] >> (4 - column) & 1) != 0;
}

// Brightness and alpha (0..1) of the pattern at u, v in [0, 1].
void sample(const TextureEntry& t, float u, float v, float& brightness, float& alpha)
{
  const float dx = u - 0.5f, dy = v - 0.5f;
  const float r = std::sqrt(dx * dx + dy * dy) * 2.0f; // 0 at the centre, 1 at the edge midpoints
  brightness = 1.0f;
  alpha = 1.0f;
  if (t.pattern == "Radial")
  {
    const float falloff = std::clamp(1.0f - r, 0.0f, 1.0f);
    alpha = falloff * falloff;
    brightness = 0.6f + 0.4f * falloff;
  }
  else if (t.pattern == "Cloud")
  {
    const float n = fractalNoise(t.seed, u, v);
    const float edge = std::clamp(1.0f - r, 0.0f, 1.0f);
    alpha = std::clamp((n - 0.35f) * 2.0f, 0.0f, 1.0f) * smooth(edge);
    brightness = 0.7f + 0.3f * n;
  }
  else if (t.pattern == "Ray")
  {
    // Bright along the middle of u, fading towards both ends of v.
    const float across = std::clamp(1.0f - std::fabs(dx) * 2.0f, 0.0f, 1.0f);
    const float along = std::clamp(1.0f - std::fabs(dy) * 2.0f, 0.0f, 1.0f);
    alpha = across * across * smooth(along);
  }
  else if (t.pattern == "Trail")
  {
    const float across = std::clamp(1.0f - std::fabs(dy) * 2.0f, 0.0f, 1.0f);
    alpha = smooth(across);
    brightness = 0.5f + 0.5f * across;
  }
  else if (t.pattern == "Logo")
  {
    // A ring around a seeded set of bars: reads as an emblem, not as any real mark.
    const float aspect = static_cast<float>(t.width) / t.height;
    const float ax = dx * aspect;
    const float rr = std::sqrt(ax * ax + dy * dy) * 2.0f;
    const bool ring = rr > 0.78f && rr < 0.92f;
    bool bar = false;
    for (std::uint32_t k = 0; k < 3; ++k)
    {
      const float centre = -0.3f + 0.3f * k + 0.1f * (hashNoise(t.seed, k) - 0.5f);
      const float half = 0.05f + 0.2f * hashNoise(t.seed, 10 + k);
      bar = bar || (std::fabs(ax - centre) < 0.06f && std::fabs(dy) < half);
    }
    alpha = ring || bar ? 1.0f : 0.0f;
    brightness = bar ? 1.0f : 0.8f;
  }
  else if (t.pattern == "Title")
  {
    // The title card: a night band with stars, an emblem of a ring around a crystal, and under
    // it a row of seeded letter-like blocks on a thin horizon line.
    const float aspect = static_cast<float>(t.width) / t.height;
    const float ax = dx * aspect;
    brightness = 0.1f + 0.25f * std::clamp(1.0f - std::fabs(dy) * 2.2f, 0.0f, 1.0f);
    const int sx = static_cast<int>(u * t.width / 3.0f), sy = static_cast<int>(v * t.height / 3.0f);
    if (hashNoise(t.seed, static_cast<std::uint32_t>(sy * 4096 + sx)) > 0.992f)
      brightness = 0.95f;
    const float ey = dy + 0.14f;
    const float er = std::sqrt(ax * ax + ey * ey);
    if ((er > 0.2f && er < 0.235f) || std::fabs(ax) * 1.6f + std::fabs(ey) < 0.13f)
      brightness = 1.0f;
    if (std::fabs(dy - 0.33f) < 0.006f && std::fabs(ax) < 0.85f)
      brightness = 0.8f;
    const float rowTop = 0.15f, rowBottom = 0.29f, rowHalf = 0.8f;
    if (dy > rowTop && dy < rowBottom && std::fabs(ax) < rowHalf)
    {
      const int letters = 8;
      const float cell = (ax + rowHalf) / (2.0f * rowHalf) * letters;
      const int k = std::min(letters - 1, static_cast<int>(cell));
      const float lx = cell - k, ly = (dy - rowTop) / (rowBottom - rowTop);
      if (lx > 0.12f && lx < 0.88f)
      {
        const int gx = std::min(2, static_cast<int>((lx - 0.12f) / 0.76f * 3.0f));
        const int gy = std::min(2, static_cast<int>(ly * 3.0f));
        const bool spine = gx == 0 || gy == 1;
        if (spine || hashNoise(t.seed, static_cast<std::uint32_t>(100 + k * 9 + gy * 3 + gx)) > 0.45f)
          brightness = 1.0f;
      }
    }
  }
  else if (t.pattern == "Glyph")
  {
    // Seeded marks on a row: diamonds and bars.
    const int marks = std::max(1, t.width / std::max(1, t.height));
    const float cell = u * marks;
    const int index = std::min(marks - 1, static_cast<int>(cell));
    const float cx = (cell - index) - 0.5f;
    const bool diamond = hashNoise(t.seed, static_cast<std::uint32_t>(index)) > 0.5f;
    const float ay = dy * static_cast<float>(t.height) / t.height;
    alpha = diamond ? (std::fabs(cx) + std::fabs(ay) < 0.4f ? 1.0f : 0.0f)
                    : (std::fabs(cx) < 0.12f && std::fabs(ay) < 0.4f ? 1.0f : 0.0f);
  }
  else if (t.pattern == "Picture")
  {
    // A framed card: gradient background, seeded discs, border.
    brightness = 0.35f + 0.4f * (1.0f - v);
    for (std::uint32_t k = 0; k < 4; ++k)
    {
      const float cx = 0.2f + 0.6f * hashNoise(t.seed, 20 + k), cy = 0.2f + 0.6f * hashNoise(t.seed, 30 + k);
      const float radius = 0.05f + 0.1f * hashNoise(t.seed, 40 + k);
      if ((u - cx) * (u - cx) + (v - cy) * (v - cy) < radius * radius)
        brightness = 1.0f;
    }
    if (u < 0.03f || v < 0.03f || u > 0.97f || v > 0.97f)
      brightness = 1.0f;
  }
  else if (t.pattern == "Grid")
  {
    // A choice sheet: two columns by three bands of framed cells over the upper three quarters,
    // a faint fill inside them, and in the lowest quarter its text or else a short centred rule.
    const float line = 0.04f;
    if (v < 0.75f)
    {
      const float cu = u * 2.0f, cv = v * 4.0f;
      const float fu = cu - std::floor(cu), fv = cv - std::floor(cv);
      const bool edge = fu < line || fu > 1.0f - line || fv < line * 0.5f || fv > 1.0f - line * 0.5f;
      alpha = edge ? 1.0f : 0.12f;
    }
    else
      alpha = t.textLines.empty() && std::fabs(u - 0.5f) < 0.3f && std::fabs(v - 0.875f) < 0.01f ? 0.8f : 0.0f;
  }
  else if (t.pattern == "Sheet")
  {
    // A dark card with a bright frame, for the lines of text written over it.
    brightness = 0.12f + 0.08f * (1.0f - v);
    if (u < 0.015f || v < 0.015f || u > 0.985f || v > 0.985f)
      brightness = 1.0f;
  }
  else if (t.pattern == "Checker")
  {
    const bool odd = (static_cast<int>(u * 8.0f) + static_cast<int>(v * 8.0f)) % 2 != 0;
    brightness = odd ? 0.6f : 1.0f;
  }
  // "Solid" and unknown patterns: the plain colour.
}
} // namespace

const std::vector<std::string>& knownPatterns()
{
  static const std::vector<std::string> patterns{"Solid", "Radial", "Cloud", "Ray", "Trail", "Logo", "Glyph",
                                                 "Picture", "Checker", "Grid",
                                                 "Title",   "Sheet"};
  return patterns;
}

std::vector<std::uint8_t> buildTexturePixels(const TextureEntry& texture)
{
  const int width = std::max(1, texture.width), height = std::max(1, texture.height);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  auto toByte = [](float value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
    {
      float brightness = 1.0f, alpha = 1.0f;
      sample(texture, (x + 0.5f) / width, (y + 0.5f) / height, brightness, alpha);
      if (!texture.textLines.empty() && onText(texture, x, y))
        brightness = alpha = 1.0f;
      std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      for (int c = 0; c < 3; ++c)
        p[c] = toByte(texture.colour[c] * brightness);
      p[3] = toByte(texture.colour[3] * alpha);
    }
  return pixels;
}
