// libFuzzer target for structures: any bytes, parsed as the root of an element file's "HULL"
// block, must build a structure whose hulls, links and ropes can be stepped, broken, put back
// together and deleted without crashing the game. The seeds are the shipped element files.

#include "WorldFuzzSupport.h"

#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/ComponentOwner.h"
#include "GameEngine/Physics/Hull.h"
#include "GameEngine/Physics/Structure.h"

#include <OgreColourValue.h>

#include <cstring>
#include <memory>

namespace
{
// Stands in for the game object that a structure belongs to, answering its queries with fixed
// values. It owns the structure, but the pointer is assigned only once the constructor has
// returned, so getStructure() gives null to anything that asks during construction.
class FuzzOwner : public ComponentOwner
{
public:
    int onContact(btCollisionShape*, ContactElement*, btCollisionShape*, const Ogre::Vector3&) override { return 1; }
    ContactElement* getRootOwner() override { return this; }
    int getCollisionGroup() const override { return 1; }
    bool isUnitOrProjectile() const override { return false; }
    Structure* getStructure() override { return structure.get(); }
    // Both notices are ignored, so the owner stays alive through the remaining steps even if
    // damage costs the structure a vital hull.
    void destroyAfter(float) override {}
    void onVitalHullLost(Component*) override {}
    std::unique_ptr<Structure> structure;
};
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WorldFuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The parser takes a C string, so the input is copied with one extra byte for the terminator;
    // a zero byte inside the input ends the text early.
    std::unique_ptr<char[]> text(new char[size + 1]);
    std::memcpy(text.get(), data, size);
    text[size] = '\0';
    XmlDocument document;
    document.parse(text.get());
    XmlElement* root = document.firstChildElementAny();
    if (!root)
    {
        WorldFuzz::noteLogLines();
        return 0;
    }
    {
        // This scope deletes the owner and its structure before settle() runs, while the document
        // that root points into still exists.
        FuzzOwner owner;
        owner.structure = std::make_unique<Structure>(&owner, root);
        Structure& structure = *owner.structure;
        for (Hull* hull : structure.getHulls())
        {
            hull->enableSimulation(false);
            hull->clearCollisionFlags();
            hull->setAlpha(1.0f);
        }
        structure.reset();
        for (int step = 0; step < 4; ++step)
        {
            WorldFuzz::physicsStep();
            structure.update();
            structure.updateVisuals();
        }
        for (Hull* hull : structure.getHulls())
            hull->applyDamage(&owner, 3.0f, Ogre::ColourValue::White, 0);
        structure.disconnectLinks(true);
        WorldFuzz::physicsStep();
        // Unlike the first reset, this one starts from hulls that were damaged and links that were
        // disconnected.
        structure.reset();
        structure.setScale(Ogre::Vector3(1.5f, 1.5f, 1.5f));
        for (int step = 0; step < 2; ++step)
        {
            WorldFuzz::physicsStep();
            structure.update();
            structure.updateVisuals();
        }
    }
    WorldFuzz::settle();
    return 0;
}
