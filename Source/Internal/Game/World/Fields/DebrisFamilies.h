#pragma once
// The debris families (their meshes, model counts, classes and preload numbers), the bursts that
// an effects mask asks for, and the curves by which each class of debris piece moves, scales and
// fades over its life fraction t in [0, 1]. Pure functions shared by the debris manager, the
// pieces and their tests.

#include <cstdint>
#include <string>
#include <vector>

enum class DebrisClass
{
    Scatter,
    Shell,
    Puff,
    Flash
};

struct DebrisFamilyInfo
{
    std::vector<std::string> meshes; // model i uses mesh i modulo their number
    int modelCount;
    DebrisClass kind;
    int preloadCount; // pieces built ahead of play
};

// One burst that an effects mask asks for; white is the colour when elementColour is false.
struct DebrisMaskRequest
{
    int32_t family;
    float duration;
    float spread;
    float scale;
    bool elementColour;
};

namespace DebrisFamilies
{
constexpr int32_t count = 8;

// Null for a value that is no family.
const DebrisFamilyInfo* find(int32_t family);
// The bursts of mask bits 0x100000, 0x200000, 0x400000, 0x800000 and 0x1000000, in that order,
// for an element of size z with multiplier m; other bits ask for none.
std::vector<DebrisMaskRequest> maskRequests(uint32_t mask, float multiplier, float size);

// Scatter and puff models: distance from the centre (times the direction) at t.
float travel(float spread, float t, float timeScale);
float scatterAlpha(float t);
// Shell model i: weight, uniform scale and alpha at t.
float shellWeight(int index);
float shellScale(float scale, float spread, float t, int index);
float shellAlpha(float t, int index);
float puffScale(float scale, float t);
float puffAlpha(float t, int index);
float flashScale(float scale, float spread, float t);
float flashAlpha(float t);
}
