/*
 * Builds the links of one structure from its file block, owns them and passes connects, breaks,
 * updates and queries on to them. Two lists hold the same pointers: one sorted by first hull,
 * which the loops follow and the destructor deletes from, and one in reading order, which serves
 * access by number. Connecting runs forwards through the sorted list, and the disconnectAll and
 * break methods run backwards, so joined hulls come apart in the reverse order. The connected
 * links also form a tree of hulls, which is climbed to tell whether a hull still hangs on hull 0.
 */
#include "GameEngine/Physics/LinkSet.h"

#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/LinkCloth.h"
#include "GameEngine/Physics/LinkMovable.h"
#include "GameEngine/Physics/LinkRigid.h"
#include "GameEngine/Physics/LinkRope.h"
#include "GameEngine/Physics/Structure.h"
#include "GameEngine/Physics/VitalHull.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

#include <algorithm>

LinkSet::LinkSet(ComponentOwner* owner, Structure* structure, XmlElement* hullElement)
    : PartContainer(owner), structure(structure)
{
    XmlElement* list = hullElement ? hullElement->firstChildElement("LINKS") : nullptr;
    for (XmlElement* item : countedChildren(list, "Links"))
    {
        if (Link* link = createLink(item))
        {
            links.push_back(link);
            // An index counts created links: if the second of three children is left out, the
            // third gets index 1.
            linksByIndex.push_back(link);
        }
        else
            ++skippedLinks;
    }
    // Sorting comes after the loop and touches only links, so linksByIndex keeps the reading
    // order.
    sortLinks();
}

LinkSet::~LinkSet()
{
    // Done before the deletes, because a connected LinkRigid disconnects itself in its destructor
    // and the loop below runs forwards, which would lose the last-first order.
    disconnectAll(false);
    for (Link* link : links)
        delete link;
    links.clear();
    linksByIndex.clear();
}

Link* LinkSet::createLink(XmlElement* element)
{
    // A missing or unreadable "LinkType" stays -1 and ends in the default branch; the constructor
    // counts the null result as skipped.
    int type = -1;
    element->queryIntAttribute("LinkType", &type);
    switch (type)
    {
    case Link::rigidType:
        return new LinkRigid(owner, structure, element);
    case Link::ropeType:
        return new LinkRope(owner, structure, element);
    case Link::clothType:
        return new LinkCloth(owner, structure, element);
    case Link::movableType:
        return new LinkMovable(owner, structure, element);
    default:
        logFileLine(element, "link type " + std::to_string(type) + " is none of 0..3; that link is left out");
        return nullptr;
    }
}

void LinkSet::sortLinks()
{
    // The stable sort keeps links with the same first hull in reading order: first hulls 2, 0, 2
    // become 0, 2, 2 with the two 2s unswapped.
    std::stable_sort(links.begin(), links.end(),
                     [](const Link* a, const Link* b) { return a->getHullIndexFirst() < b->getHullIndexFirst(); });
}

void LinkSet::reset()
{
    for (Link* link : links)
        link->reset();
    // The base colour that setMaterialColour blends from goes back to opaque black; no setColour
    // call passes it on to the links here.
    colour = Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f);
}

void LinkSet::save(XmlElement* hullElement)
{
    if (!hullElement)
        return;
    XmlElement* list = new XmlElement("LINKS");
    // The number is that of the links written, so children skipped on reading are not counted.
    list->setIntAttribute("Number", static_cast<int>(links.size()));
    for (Link* link : links)
    {
        XmlElement* item = new XmlElement("Link");
        link->save(item);
        list->linkEndChild(item);
    }
    hullElement->linkEndChild(list);
}

void LinkSet::update()
{
    for (Link* link : links)
        link->update();
}

void LinkSet::updateVisuals()
{
    for (Link* link : links)
        link->updateFrame();
}

void LinkSet::setScale(const Ogre::Vector3& factor)
{
    for (Link* link : links)
        link->setScale(factor);
}

void LinkSet::setMaterialColour(float factor, float red, float green, float blue)
{
    const Ogre::ColourValue target(red, green, blue, 1.0f);
    // Nothing is stored, so each call blends from the same base instead of from the last blend.
    // From black towards red (1, 0, 0), a factor of 0.5 gives (0.5, 0, 0) however often it is
    // called, and a factor of 0 gives the base colour back.
    setColour(colour + (target - colour) * factor, false);
}

void LinkSet::translate(const Ogre::Vector3& d)
{
    for (Link* link : links)
        link->translate(d);
}

void LinkSet::connectAll()
{
    for (Link* link : links)
        link->connect();
}

void LinkSet::disconnectAll(bool withEffects)
{
    for (auto link = links.rbegin(); link != links.rend(); ++link)
        (*link)->disconnect(withEffects);
}

void LinkSet::breakDestructible(bool withEffects)
{
    for (auto link = links.rbegin(); link != links.rend(); ++link)
        if ((*link)->isDestructible())
            (*link)->disconnect(withEffects);
}

void LinkSet::breakDestructibleOf(int i, bool withEffects)
{
    for (auto link = links.rbegin(); link != links.rend(); ++link)
        if ((*link)->isDestructible() && ((*link)->getHullIndexFirst() == i || (*link)->getHullIndexSecond() == i))
            (*link)->disconnect(withEffects);
}

std::vector<int> LinkSet::getChildIndices(int i) const
{
    // Links count whether they are connected or not, and a hull reached by two links from i is
    // listed twice.
    std::vector<int> children;
    for (const Link* link : links)
        if (link->getHullIndexFirst() == i && link->getHullIndexSecond() >= 0)
            children.push_back(link->getHullIndexSecond());
    return children;
}

int LinkSet::getParentIndex(int i) const
{
    for (const Link* link : links)
        if (link->isConnected() && link->hasHulls() && link->getHullIndexSecond() == i)
            return link->getHullIndexFirst();
    // Returning i itself means "no parent"; isConnectedToMain relies on this to stop its climb.
    return i;
}

bool LinkSet::hullAlive(int i) const
{
    const Hull* hull = structure ? structure->getHull(i) : nullptr;
    return hull && hull->isAlive();
}

// Climbs from hull i through connected links until it reaches hull 0, with each hull on the way
// alive. With links 0-1 and 1-2 connected, hull 2 climbs to 1, then to 0, and the answer is true.
// Once link 0-1 breaks, hull 1 is its own parent and both hulls 1 and 2 give false. A live hull 0
// is connected at once.
bool LinkSet::isConnectedToMain(int i) const
{
    if (!hullAlive(i))
        return false;
    // Each step climbs one link; a chain longer than the links holds a loop.
    for (size_t steps = 0; i != 0; ++steps)
    {
        const int parent = getParentIndex(i);
        if (parent == i || parent < 0 || !hullAlive(parent) || steps > links.size())
            return false;
        i = parent;
    }
    return true;
}

bool LinkSet::hasLiveVitalChild(int i) const
{
    for (const Link* link : links)
    {
        if (link->getHullIndexFirst() != i || link->getHullIndexSecond() < 0)
            continue;
        Hull* child = structure ? structure->getHull(link->getHullIndexSecond()) : nullptr;
        if (child && child->asVitalHull() && child->isAlive())
            return true;
    }
    return false;
}

float LinkSet::getRopeMass() const
{
    float mass = 0.0f;
    for (const Link* link : links)
        mass += link->getRopeMass();
    return mass;
}

void LinkSet::connectIfNeeded()
{
    for (Link* link : links)
        link->connectIfNeeded();
}

void LinkSet::disconnectConnected()
{
    for (Link* link : links)
        link->disconnectIfConnected();
}

void LinkSet::setColour(const Ogre::ColourValue& value, bool store)
{
    for (Link* link : links)
        link->setColour(value);
    if (store)
        colour = value;
}

Link* LinkSet::linkAt(int i) const
{
    // The range test lets callers pass any number: the queries then answer false and the setters
    // do nothing.
    return i >= 0 && i < static_cast<int>(linksByIndex.size()) ? linksByIndex[static_cast<size_t>(i)] : nullptr;
}

bool LinkSet::hasIterationsLeft(int i, int movement) const
{
    const Link* link = linkAt(i);
    return link && link->hasIterationsLeft(movement);
}

bool LinkSet::linkHasIterationsLeft(int i) const
{
    const Link* link = linkAt(i);
    return link && link->anyIterationsLeft();
}

bool LinkSet::anyIterationsLeft() const
{
    return std::any_of(links.begin(), links.end(), [](const Link* link) { return link->anyIterationsLeft(); });
}

bool LinkSet::hasPositiveIterations(int i, int movement) const
{
    const Link* link = linkAt(i);
    return link && link->hasPositiveIterations(movement);
}

bool LinkSet::linkHasPositiveIterations(int i) const
{
    const Link* link = linkAt(i);
    return link && link->anyPositiveIterations();
}

// Differs from anyIterationsLeft for an endless movement: LinkMovement treats -1 as having
// iterations left but not as positive.
bool LinkSet::anyPositiveIterations() const
{
    return std::any_of(links.begin(), links.end(), [](const Link* link) { return link->anyPositiveIterations(); });
}

void LinkSet::setIterations(int i, int movement, int n)
{
    if (Link* link = linkAt(i))
        link->setIterations(movement, n);
}

void LinkSet::setLinkIterations(int i, int n)
{
    if (Link* link = linkAt(i))
        link->setAllIterations(n);
}

void LinkSet::setAllIterations(int n)
{
    for (Link* link : links)
        link->setAllIterations(n);
}
