#pragma once
// Effect masks: the 32 bits that name which effects accompany an object's death. In files a mask
// is text of '0' and '1', the last character bit 0. Bits 0 and 1 act on the object itself (the
// caller's rule); bits 2 to 19 are requests to the affector manager and bits 20 to 31 to the
// debris manager. The managers belong to the game: they register here as burst spawners, so
// alive objects and elements reach them through one dispatch.

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>

class ContactElement;
class PhysicalObject;

namespace EffectsMask
{
constexpr uint32_t vanishBit = 1u << 0;
constexpr uint32_t popBit = 1u << 1;
constexpr uint32_t affectorBits = 0x000FFFFCu; // bits 2 to 19
constexpr uint32_t debrisBits = 0xFFF00000u;   // bits 20 to 31
}

// Reading stops at the first character that is neither '0' nor '1' and keeps the last 32 bits.
uint32_t parseEffectsMask(const std::string& text);
// Exactly 32 characters; every bit is kept (the mask is unsigned, bit 31 included).
std::string effectsMaskToString(uint32_t mask);

// Where and for what a burst is requested.
struct MaskEffectSource
{
    ContactElement* element; // the owning element; null for plain objects
    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    float meanScale;
    Ogre::ColourValue colour;
    PhysicalObject* follow; // what debris pieces follow (the element's main hull)
};

// A manager that turns mask bits into effects.
class MaskEffectSpawner
{
public:
    virtual ~MaskEffectSpawner() = default;
    virtual void spawnMaskEffects(uint32_t mask, float multiplier, const MaskEffectSource& source) = 0;
};

// The registered spawners (null while their manager does not exist); the managers set and
// clear them in their constructors and destructors.
struct MaskEffectSpawners
{
    static inline MaskEffectSpawner* affectors = nullptr;
    static inline MaskEffectSpawner* debris = nullptr;
};

// One affector request when any of bits 2 to 19 is set and one debris request when any of bits
// 20 to 31 is set, each with the whole mask; without a registered manager the request is logged.
void spawnMaskBursts(uint32_t mask, float multiplier, const MaskEffectSource& source);
