// Where an element meets its hulls as a whole: building them from "HULL", writing them back,
// resetting, stepping, scaling, killing and destroying them.

#include "Game/World/Element.h"

#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Physics/Component.h"

#include <cmath>

namespace
{
// Steps over siblings that are not elements, such as text or comments, so that these do not count
// as hulls.
XmlElement* nextElement(XmlElement* element)
{
    for (XmlNode* node = element->nextSibling(); node; node = node->nextSibling())
        if (XmlElement* next = node->toElement())
            return next;
    return nullptr;
}
}

void Element::buildStructure(XmlElement* root)
{
    XmlElement* list = root ? root->firstChildElement("HULL") : nullptr;
    if (!list)
        return;
    int count = 0;
    list->queryIntAttribute("Number", &count);
    int read = 0;
    // Stops at the end of the list or at Number, whichever comes first: Number 3 with two entries
    // builds two hulls, and Number 2 with three entries leaves the last unread.
    for (XmlElement* item = list->firstChildElementAny(); item && read < count;
         item = nextElement(item), ++read)
        hulls.emplace_back(new Component(item, this));
}

void Element::saveStructure(XmlElement* root)
{
    XmlElement* list = XmlFile::addElement(root, "HULL");
    // buildStructure reads no more than this many entries, so the number must match the hulls
    // written below.
    list->setUnsignedAttribute("Number", static_cast<unsigned>(hulls.size()));
    for (const auto& hull : hulls)
        hull->saveComponentData(XmlFile::addElement(list, "Hull"));
}

void Element::resetStructure()
{
    forEachHull([](Component* hull) { hull->reset(); });
}

void Element::updateStructure() {}

void Element::updateStructureVisuals() {}

void Element::scaleStructure(const Ogre::Vector3& v)
{
    const Component* main = getMainHull();
    if (!main)
        return;
    const Ogre::Vector3 current = main->getLocalScale();
    // The factor is a division by the present scale, so a zero on any axis leaves the structure as
    // it is.
    if (current.x == 0.0f || current.y == 0.0f || current.z == 0.0f)
        return;
    const Ogre::Vector3 factor = v / current;
    if (factor == Ogre::Vector3::UNIT_SCALE)
        return;
    // Every hull that hangs on no other model is scaled about the main hull.
    const Ogre::Vector3 pivot = main->getWorldPosition();
    forEachHull([&](Component* hull) {
        if (hull->getParent())
            return;
        // Size and distance from the main hull grow by the same factor, which keeps the
        // proportions. Going from (2, 2, 2) to (4, 2, 2) gives the factor (2, 1, 1), and a hull 3
        // units along x from the pivot ends 6 units away.
        hull->setScale(hull->getWorldScale() * factor, true);
        hull->setWorldPosition(pivot + factor * (hull->getWorldPosition() - pivot));
    });
}

void Element::killStructure()
{
    forEachHull([](Component* hull) { hull->kill(false); });
}

void Element::destroyStructure(bool withEffects)
{
    forEachHull([withEffects](Component* hull) { hull->destroy(withEffects); });
}

int Element::getHullCount() const
{
    return static_cast<int>(hulls.size());
}

Component* Element::getHull(int index)
{
    // The list keeps ownership of the hull it returns. An index outside the list gives null, which
    // getMainHull relies on when there are no hulls.
    return index >= 0 && index < getHullCount() ? hulls[static_cast<size_t>(index)].get() : nullptr;
}

bool Element::isHullConnected(const Component*) const
{
    return true;
}

bool Element::isHullIndexConnected(int) const
{
    return true;
}

Component* Element::findOwnHull(btCollisionShape* part)
{
    if (!built || !part)
        return nullptr;
    // Searches from the back, so if two hulls share a shape the one added last is found.
    for (auto hull = hulls.rbegin(); hull != hulls.rend(); ++hull)
        if ((*hull)->getShape() == part)
            return hull->get();
    return nullptr;
}

void Element::addHull(Component* hull)
{
    if (!hull)
        return;
    // The element owns the hull from here on, so the caller must not delete it. Setting built lets
    // getMainHull and findOwnHull answer, and the body alpha is then applied again with the new
    // hull in the list.
    hulls.emplace_back(hull);
    built = true;
    setAlpha(getBodyAlpha());
}

float Element::getMass() const
{
    float total = 0.0f;
    // Masses count by size whatever their sign: 5 and -3 add up to 8.
    forEachHull([&total](Component* hull) { total += std::fabs(hull->getMass()); });
    return total;
}

bool Element::hasVitalHulls() const
{
    // With this answer hasVitalLayers is false as well, whatever hasOnlyLayerZeroVitals returns.
    return false;
}

bool Element::hasOnlyLayerZeroVitals() const
{
    return true;
}

int Element::getCurrentVitalLayer() const
{
    return 0;
}

void Element::activateVitalLayer() {}

void Element::clearVitalLayer() {}

void Element::dropVitalLayersAbove(int) {}

bool Element::linkMovementHasIterationsLeft(int, int) const
{
    return false;
}

bool Element::linkHasIterationsLeft(int) const
{
    return false;
}

bool Element::anyLinkHasIterationsLeft() const
{
    return false;
}

bool Element::linkMovementHasCount(int, int) const
{
    return false;
}

bool Element::linkHasCount(int) const
{
    return false;
}

bool Element::anyLinkHasCount() const
{
    return false;
}

void Element::setLinkMovementIterations(int, int, int) {}

void Element::setLinkIterations(int, int) {}

void Element::setAllLinkIterations(int) {}

void Element::notifyStructure() {}

Component* Element::chooseDamagedHull(Component*) const
{
    // The hull passed in plays no part in the choice; the result is null while there is no main
    // hull.
    return getMainHull();
}

void Element::propagateHit(ContactElement*, Component*, Component*, float, int) {}
