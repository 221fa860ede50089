// What the element asks of its structure and what the structure asks of the element: hull
// look-ups, mass, vital layers, the hull event, link movements, and the hull that takes a hit.

#include "Game/World/Elements/Element.h"

#include "Game/Units/Players/Player.h"
#include "GameEngine/Physics/Hull.h"
#include "GameEngine/Physics/Structure.h"
#include "GameEngine/Physics/VitalHull.h"

// Builds up the element's structure, passes questions about mass, vital layers and link movements
// to it, and picks the hull that takes damage. addHull is the way in: it creates the structure if
// there is none and sets built, on which getMainHull depends. Where builtStructure gives null,
// changes are dropped and questions get zero, null or false, except that hasOnlyLayerZeroVitals
// answers true. The test for a human player asks the owner instead, and is false without one.
bool Element::isHumanPlayerElement() const
{
    return owner && owner->asHumanPlayer();
}

Component* Element::findOwnHull(btCollisionShape* part)
{
    const Structure* hulls = builtStructure();
    return hulls && part ? hulls->findHullByShape(part) : nullptr;
}

// A null hull returns first, so it neither creates a structure nor marks the element as built. The
// alpha is applied last, once the new hull is in and built is set, and again for each further
// hull.
void Element::addHull(Hull* hull)
{
    if (!hull)
        return;
    if (!structure)
        structure = std::make_unique<Structure>(this, nullptr);
    structure->addHull(hull);
    built = true;
    setAlpha(getBodyAlpha());
}

float Element::getMass() const
{
    const Structure* hulls = builtStructure();
    return hulls ? hulls->getTotalMass() : 0.0f;
}

bool Element::hasVitalHulls() const
{
    const Structure* hulls = builtStructure();
    return hulls && !hulls->getVitalHulls().empty();
}

bool Element::hasOnlyLayerZeroVitals() const
{
    const Structure* hulls = builtStructure();
    return !hulls || hulls->hasOnlyLayerZeroVitals();
}

int Element::getCurrentVitalLayer() const
{
    const Structure* hulls = builtStructure();
    // Zero is also the answer without a structure, so it does not prove that a layer zero exists.
    return hulls ? hulls->getCurrentVitalLayer() : 0;
}

void Element::activateVitalLayer()
{
    if (Structure* hulls = builtStructure())
        hulls->activateVitalLayer();
}

void Element::clearVitalLayer()
{
    if (Structure* hulls = builtStructure())
        hulls->clearVitalLayer();
}

void Element::dropVitalLayersAbove(int layer)
{
    if (Structure* hulls = builtStructure())
        hulls->dropVitalLayersAbove(layer);
}

// The structure's own hook is empty.
void Element::notifyStructure() {}

void Element::propagateHit(ContactElement* attacker, Component* source, Component* hull, float depth, int mode)
{
    if (builtStructure())
        ComponentOwner::propagateHit(attacker, source, hull, depth, mode);
}

// Without vital hulls the main hull takes the hit. Otherwise a struck vital hull takes it if its
// core is active and it can be hit.
Component* Element::chooseDamagedHull(Component* struck) const
{
    if (!hasVitalHulls())
        return getMainHull();
    Hull* hull = struck ? struck->asHull() ? static_cast<Hull*>(struck->asHull()) : nullptr : nullptr;
    VitalHull* vital = hull ? hull->asVitalHull() : nullptr;
    if (vital && vital->isCoreActive() && vital->canBeHit())
        return vital;
    // Any other hit falls to the main hull only while the vital hulls are all in layer zero.
    if (hasOnlyLayerZeroVitals())
        return getMainHull();
    // With further layers, a hit beside an open core damages nothing, so callers must expect null.
    return nullptr;
}

bool Element::linkMovementHasIterationsLeft(int link, int movement) const
{
    const Structure* hulls = builtStructure();
    return hulls && hulls->hasIterationsLeft(link, movement);
}

bool Element::linkHasIterationsLeft(int link) const
{
    const Structure* hulls = builtStructure();
    return hulls && hulls->linkHasIterationsLeft(link);
}

bool Element::anyLinkHasIterationsLeft() const
{
    const Structure* hulls = builtStructure();
    return hulls && hulls->anyIterationsLeft();
}

// Asks for positive iterations, a separate test from the iterations left above.
bool Element::linkMovementHasCount(int link, int movement) const
{
    const Structure* hulls = builtStructure();
    return hulls && hulls->hasPositiveIterations(link, movement);
}

bool Element::linkHasCount(int link) const
{
    const Structure* hulls = builtStructure();
    return hulls && hulls->linkHasPositiveIterations(link);
}

bool Element::anyLinkHasCount() const
{
    const Structure* hulls = builtStructure();
    return hulls && hulls->anyPositiveIterations();
}

void Element::setLinkMovementIterations(int link, int movement, int iterations)
{
    if (Structure* hulls = builtStructure())
        hulls->setIterations(link, movement, iterations);
}

void Element::setLinkIterations(int link, int iterations)
{
    if (Structure* hulls = builtStructure())
        hulls->setLinkIterations(link, iterations);
}

void Element::setAllLinkIterations(int iterations)
{
    if (Structure* hulls = builtStructure())
        hulls->setAllIterations(iterations);
}
