/*
 * Supplies the element's default answers by forwarding them to its structure or to the structure's
 * main hull. Each call fetches the structure afresh, so an element may gain or lose it at any
 * time. Without a structure the answers are neutral values, and the vital layer calls and hits do
 * nothing.
 */
#include "GameEngine/Physics/ComponentOwner.h"

#include "GameEngine/Physics/AliveObject.h"
#include "GameEngine/Physics/Hull.h"
#include "GameEngine/Physics/Structure.h"

namespace
{
// Folds two missing cases into one null: no structure, and a structure without a main hull.
const Hull* mainHullOf(const Structure* structure)
{
    return structure ? structure->getMainHull() : nullptr;
}
}

void ComponentOwner::activateVitalLayer()
{
    if (Structure* structure = getStructure())
        structure->activateVitalLayer();
}

void ComponentOwner::clearVitalLayer()
{
    if (Structure* structure = getStructure())
        structure->clearVitalLayer();
}

float ComponentOwner::getDestructionDelay() const
{
    const Hull* main = mainHullOf(getStructure());
    return main ? main->getDestructionDelay() : 0.0f;
}

Ogre::Vector3 ComponentOwner::getPosition() const
{
    const Hull* main = mainHullOf(getStructure());
    return main ? main->getWorldPosition() : Ogre::Vector3::ZERO;
}

Ogre::Quaternion ComponentOwner::getOrientation() const
{
    const Hull* main = mainHullOf(getStructure());
    return main ? main->getWorldOrientation() : Ogre::Quaternion::IDENTITY;
}

Ogre::Vector3 ComponentOwner::getScale() const
{
    const Hull* main = mainHullOf(getStructure());
    return main ? main->getWorldScale() : Ogre::Vector3::UNIT_SCALE;
}

float ComponentOwner::getBodyAlpha() const
{
    const Hull* main = mainHullOf(getStructure());
    return main ? main->getAlpha() : 0.0f;
}

int ComponentOwner::getHullCount() const
{
    const Structure* structure = getStructure();
    return structure ? structure->getHullCount() : 0;
}

// The index goes to the structure as it is; Component::setHullIndexParent compares it with
// getHullCount first.
Component* ComponentOwner::getHull(int index)
{
    Structure* structure = getStructure();
    return structure ? structure->getHull(index) : nullptr;
}

// With no structure there is nothing to be cut off from, so the answer is true and components
// without one are not taken for loose.
bool ComponentOwner::isHullConnected(const Component* hull) const
{
    const Structure* structure = getStructure();
    return !structure || structure->isHullConnected(hull);
}

bool ComponentOwner::isHullIndexConnected(int index) const
{
    const Structure* structure = getStructure();
    return !structure || structure->isHullIndexConnected(index);
}

// asHull acts as the filter: it is null for a component that is not a hull, and such a hit stops
// here.
void ComponentOwner::propagateHit(ContactElement* attacker, Component* source, Component* hull, float depth, int mode)
{
    Structure* structure = getStructure();
    if (structure && source && source->asHull())
        structure->propagateHullHit(attacker, source, hull, depth, mode);
}
