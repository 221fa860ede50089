/*
 * Hangs a soft-body rope between two anchor points and owns it for as long as the link holds.
 * Loading fills in the anchors, the element count and the stored mass; connecting turns the
 * anchors into world points and builds the rope from them, and disconnecting deletes it. The rope
 * pointer doubles as the connected state, so calls passed on to the rope do nothing, or give zero,
 * while it is null. A change of scale goes through a full disconnect and connect, because the rope
 * is built from world points.
 */
#include "GameEngine/Physics/LinkRope.h"

#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/ComponentOwner.h"
#include "GameEngine/Physics/Hull.h"
#include "GameEngine/Physics/PhysicalObject.h"
#include "GameEngine/Physics/SoftObjectRope.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReadScope.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

#include <algorithm>
#include <optional>

namespace
{
const char* const layoutBlanks = "             "; // 13
}

LinkRope::LinkRope(ComponentOwner* owner, Structure* structure, XmlElement* element) : Link(owner, structure, element)
{
    load(element);
}

LinkRope::~LinkRope()
{
    delete rope;
    rope = nullptr;
}

void LinkRope::load(XmlElement* element)
{
    XmlElement* data = element ? element->firstChildElement("LinkRopeData") : nullptr;
    if (!data)
    {
        logFileLine(element, "rope link without \"LinkRopeData\"; the rope has no segments between anchors at the element's centre");
        return;
    }
    data->queryVector3Attribute("PositionFirst", &positionFirst);
    data->queryVector3Attribute("PositionSecond", &positionSecond);
    data->queryIntAttribute("RopeElements", &ropeElements, 0, SoftObjectRope::maximumRopeElements);
    data->queryFloatAttribute("RopeMass", &ropeMass, 0.0f, PhysicalObject::maximumMass);
}

void LinkRope::save(XmlElement* element)
{
    if (!element)
        return;
    saveLinkData(element);
    XmlElement* data = new XmlElement("LinkRopeData");
    data->setVector3Attribute("PositionFirst", positionFirst);
    data->setAttribute("$", layoutBlanks);
    data->setVector3Attribute("PositionSecond", positionSecond);
    data->setAttribute("$", layoutBlanks);
    data->setUnsignedAttribute("RopeElements", static_cast<unsigned>(ropeElements));
    data->setFloatAttribute("RopeMass", ropeMass);
    element->linkEndChild(data);
}

void LinkRope::updateFrame()
{
    if (rope)
        rope->updateChain();
}

float LinkRope::getRopeMass() const
{
    return rope ? rope->getRopeMass() : 0.0f;
}

void LinkRope::connect()
{
    // Building again would overwrite the only owning pointer to the rope that already hangs.
    if (rope)
        return;
    Hull* first = firstHull();
    Hull* second = secondHull();
    // The anchors are in the element's frame, not in the hulls'.
    const Ogre::Vector3 origin = owner ? owner->getPosition() : Ogre::Vector3::ZERO;
    const Ogre::Quaternion turn = owner ? owner->getOrientation() : Ogre::Quaternion::IDENTITY;
    const Ogre::Vector3 endFirst = origin + turn * positionFirst;
    const Ogre::Vector3 endSecond = origin + turn * positionSecond;
    const bool both = first && second;
    // Hulls of mass 3 and 5 give a rope of mass 8. Two massless hulls, or a missing hull, give
    // minimumRopeMass, so the mass passed on is above zero. The stored ropeMass plays no part
    // here.
    const float mass = both ? std::max(first->getMass() + second->getMass(), minimumRopeMass) : minimumRopeMass;
    // What the rope says about its count and mass names the link's file.
    std::optional<XmlReadScope> reading;
    // The scope object lives until the method returns, so it spans the rope's constructor below.
    if (!sourcePath.empty())
        reading.emplace(sourcePath);
    rope = new SoftObjectRope(endFirst, endSecond, first ? first->getBody() : nullptr,
                              second ? second->getBody() : nullptr, both ? 1 : 0, ropeElements, mass);
}

void LinkRope::disconnect(bool withEffects)
{
    if (withEffects)
        playBreakEffects();
    // Deleting null does nothing, so a repeated disconnect leaves the rope state as it is.
    delete rope;
    rope = nullptr;
}

void LinkRope::setScale(const Ogre::Vector3& factor)
{
    // The old rope has to go first, since connect returns early while one exists. With factor (1,
    // 2, 3) the stored mass is tripled, by the largest component, while the anchors scale axis by
    // axis.
    disconnect(false);
    ropeMass *= std::max(factor.x, std::max(factor.y, factor.z));
    positionFirst *= factor;
    positionSecond *= factor;
    connect();
}

Ogre::Vector3 LinkRope::getPosition() const
{
    const Hull* first = firstHull();
    const Hull* second = secondHull();
    const auto anchor = [](const Hull* hull, const Ogre::Vector3& local) {
        return hull->getWorldPosition() + hull->getWorldOrientation() * local;
    };
    // Anchors at x = 0 and x = 4 give x = 2. With a single hull its own anchor stands for the
    // whole link, and with none the result is the origin.
    if (first && second)
        return (anchor(first, positionFirst) + anchor(second, positionSecond)) * 0.5f;
    if (first)
        return anchor(first, positionFirst);
    if (second)
        return anchor(second, positionSecond);
    return Ogre::Vector3::ZERO;
}

void LinkRope::translate(const Ogre::Vector3& d)
{
    if (rope)
        rope->translate(d);
}

void LinkRope::setColour(const Ogre::ColourValue& colour)
{
    if (rope)
        rope->setColour(colour);
}
