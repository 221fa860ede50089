/*
 * Holds the data common to links, looks up the two hulls, and works out the place, size and colour
 * of the effects a link plays. Hull indices are checked when "LinkData" is read, while the hulls
 * are fetched by index at each call, so no hull pointer is kept. The play methods choose a mask
 * and multiplier and hand them to playEffects, which records them and spawns the bursts.
 */
#include "GameEngine/Physics/Link.h"

#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/AliveObject.h"
#include "GameEngine/Physics/ComponentOwner.h"
#include "GameEngine/Physics/Hull.h"
#include "GameEngine/Physics/Structure.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

#include <algorithm>

namespace
{
const char* const layoutBlanks = "             "; // 13
}

Link::Link(ComponentOwner* owner, Structure* structure, XmlElement* element)
    : owner(owner), structure(structure), sourcePath(xmlSourcePath(element))
{
    if (sourcePath.empty())
        sourcePath = readSourcePath();
    loadLinkData(element);
}

void Link::loadLinkData(XmlElement* element)
{
    if (!element)
        return;
    element->queryIntAttribute("LinkType", &linkType);
    XmlElement* data = element->firstChildElement("LinkData");
    if (!data)
    {
        logFileLine(element, "link of type " + std::to_string(linkType) + ": no \"LinkData\"; it joins hulls 0 and 0 and never breaks");
        return;
    }
    data->queryIntAttribute("HullIndexFirst", &hullIndexFirst);
    data->queryIntAttribute("HullIndexSecond", &hullIndexSecond);
    data->queryIntAttribute("Destructible", &destructible);
    // A link without a destroy mask plays its kill effects when destroyed too.
    destructionEffects().read(data, true);
    hullIndexFirst = checkedIndex(data, hullIndexFirst, "first");
    hullIndexSecond = checkedIndex(data, hullIndexSecond, "second");
}

// With 3 hulls, index 2 is kept, while index 3 is logged and becomes -1. A negative index stands
// for no hull and passes without a log line.
int Link::checkedIndex(const XmlElement* source, int index, const char* name) const
{
    if (index < 0)
        return -1;
    // Without a structure the count is 0, so each index from 0 up is refused.
    const int count = structure ? structure->getHullCount() : 0;
    if (index < count)
        return index;
    logFileLine(source, "link of type " + std::to_string(linkType) + ": " + name + " hull index " + std::to_string(index) +
                " names none of the " + std::to_string(count) + " hulls; that side hangs on none",
            1);
    return -1;
}

void Link::saveLinkData(XmlElement* element)
{
    if (!element)
        return;
    element->setIntAttribute("LinkType", linkType);
    XmlElement* data = new XmlElement("LinkData");
    // The checked indices are written, so one refused on loading is saved as -1.
    data->setIntAttribute("HullIndexFirst", hullIndexFirst);
    data->setIntAttribute("HullIndexSecond", hullIndexSecond);
    data->setAttribute("$", layoutBlanks);
    data->setUnsignedAttribute("Destructible", static_cast<unsigned>(destructible));
    destructionEffects().write(data, layoutBlanks);
    element->linkEndChild(data);
}

Hull* Link::hullAt(int index) const
{
    return structure && index >= 0 ? structure->getHull(index) : nullptr;
}

void Link::connectIfNeeded()
{
    if (!isConnected())
        connect();
}

void Link::disconnectIfConnected()
{
    if (isConnected())
        disconnect(false);
}

float Link::getMeanScale() const
{
    const Hull* first = firstHull();
    const Hull* second = secondHull();
    if (first && second)
        return (first->getMeanScale() + second->getMeanScale()) * 0.5f;
    if (first || second)
        return (first ? first : second)->getMeanScale();
    return 1.0f;
}

Ogre::ColourValue Link::getMeanColour() const
{
    const Hull* first = firstHull();
    const Hull* second = secondHull();
    if (first && second)
        return (first->getColour() + second->getColour()) * 0.5f;
    if (first || second)
        return (first ? first : second)->getColour();
    return Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f);
}

Ogre::Vector3 Link::getPosition() const
{
    const Hull* first = firstHull();
    const Hull* second = secondHull();
    if (first && second)
    {
        const float s1 = first->getMeanScale();
        const float s2 = second->getMeanScale();
        const Ogre::Vector3 p1 = first->getWorldPosition();
        const float total = s1 + s2;
        // The first hull's share of the summed scales is the part of the way to the second: scales
        // 1 and 3 give 1 / 4, so the point lies nearer the smaller hull. A sum of 0 would divide
        // by zero, so the first hull's place is used.
        return total != 0.0f ? p1 + (second->getWorldPosition() - p1) * (s1 / total) : p1;
    }
    if (first || second)
        return (first ? first : second)->getWorldPosition();
    return Ogre::Vector3::ZERO;
}

void Link::playBreakEffects()
{
    // The state is read at the time of the call: to get both sets of effects, play them before the
    // hulls are separated.
    if (isConnected())
        playAllEffects();
    else
        playDestroyEffects();
}

void Link::playKillEffects()
{
    playEffects(effectsMaskKill, effectMultiplierKill);
}

void Link::playDestroyEffects()
{
    playEffects(effectsMaskDestroy, effectMultiplierDestroy);
}

void Link::playAllEffects()
{
    // The larger multiplier applies to the whole union of the masks: 1 and 2.5 play both sets at
    // 2.5.
    playEffects(effectsMaskKill | effectsMaskDestroy, std::max(effectMultiplierKill, effectMultiplierDestroy));
}

void Link::playEffects(uint32_t mask, float multiplier)
{
    // An empty mask returns before the record below, so the last effects that did play stay
    // readable.
    if (mask == 0)
        return;
    lastEffectsMask = mask;
    lastEffectsMultiplier = multiplier;
    // Bits 0 and 1 mean nothing for links; the debris follows the first hull, else the second.
    PhysicalObject* follow = firstHull() ? static_cast<PhysicalObject*>(firstHull()) : secondHull();
    spawnMaskBursts(mask, multiplier,
                    {owner, getPosition(), Ogre::Quaternion::IDENTITY, getMeanScale(), getMeanColour(), follow});
}
