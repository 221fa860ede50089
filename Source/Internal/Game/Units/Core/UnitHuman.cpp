#include "Game/Units/Core/UnitHuman.h"

void UnitHuman::respawn(const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                        const Ogre::Vector3& direction)
{
    reset(owner, &position, &orientation);
    if (direction != Ogre::Vector3::ZERO)
        setDirection(direction);
}
