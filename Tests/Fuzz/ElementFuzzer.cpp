// libFuzzer target for element files: any bytes, read as an element file, must build an element
// (or none) that can be stepped, hit, reset, scaled and deleted without crashing the game. The
// seeds are the shipped element files.

#include "WorldFuzzSupport.h"

#include "Game/World/Elements/Element.h"
#include "GameEngine/Physics/Component.h"

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

namespace
{
class FuzzElement : public Element
{
public:
    explicit FuzzElement(const std::string& path) : Element(nullptr, path, nullptr, nullptr) {}
    int onContact(btCollisionShape*, ContactElement*, btCollisionShape*, const Ogre::Vector3&) override { return 1; }
};
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WorldFuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WorldFuzz::writeInput(data, size, "Element.xml");
    {
        FuzzElement element(path);
        element.enableSimulation(true);
        WorldFuzz::steps(&element, 3);
        if (Component* hull = element.getMainHull())
            hull->applyDamage(&element, 5.0f, Ogre::ColourValue::White, 0);
        WorldFuzz::steps(&element, 2);
        const Ogre::Vector3 place(10.0f, 0.0f, 0.0f);
        element.reset(nullptr, &place, &Ogre::Quaternion::IDENTITY);
        element.setScale(Ogre::Vector3(2.0f, 2.0f, 2.0f));
        WorldFuzz::steps(&element, 2);
        element.kill();
        WorldFuzz::steps(&element, 2);
    }
    WorldFuzz::settle();
    return 0;
}
