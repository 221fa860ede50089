#include "Game/Units/Core/UnitHuman.h"

#include "Game/ShellLog.h"

void UnitHuman::respawn(const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                        const Ogre::Vector3& direction)
{
    reset(owner, &position, &orientation);
    if (direction != Ogre::Vector3::ZERO)
        setDirection(direction);
}

void UnitHuman::setGaugesShown(bool shown)
{
    if (shown != gaugesShown)
        logShellCall("UnitHuman gauges", shown ? "setGaugesShown(true)" : "setGaugesShown(false)");
    gaugesShown = shown;
}
