/*
 * Builds a component from its XML element, hangs it on a hull of its owner and passes changes of
 * look on to its marker programs and mobile objects. Construction reads the data first, then turns
 * the direction and the parent index into an orientation and an attachment. Two pointers carry the
 * link: parentHull is the hull the component belongs to, parent the object it is attached to now.
 * Killing or destroying it undoes only the attachment, so reset can hang it back on the same hull.
 * syncVisuals ends by stopping the mobile objects' animation, so a hull has to restart it
 * afterwards.
 */
#include "GameEngine/Physics/Component.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/MarkerRegistry.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/ComponentOwner.h"
#include "GameEngine/Scene/MarkerProgram.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

#include <algorithm>

namespace
{
const char* const layoutBlanks = "                "; // 16
}

// Virtual calls made in here stop at Component's own versions, so a derived class must read its
// extra data in its own constructor. Loading comes first because applyDirectionAndParent works on
// the direction and index just read.
Component::Component(XmlElement* element, ComponentOwner* owner)
    : AliveObject(element), ownerElement(owner), mobilityTime(GameClock::currentGameMs())
{
    loadComponentData(element);
    applyDirectionAndParent();
}

// Mobile objects are owned and deleted here, whereas marker programs go back through the registry
// that owns them. With no registry left, their pointers are dropped without being followed.
Component::~Component()
{
    if (parent)
        parent->detachChild(this);
    for (ModelObject* mobile : mobileObjects)
        delete mobile;
    mobileObjects.clear();
    if (MarkerRegistry* registry = Singleton<MarkerRegistry>::instance)
        for (MarkerProgram* program : markers)
            registry->remove(program);
    markers.clear();
}

// Without a ComponentData block the parent index stays -1 and the direction zero. The two lists
// are still read, since they are siblings of that block and not its children.
void Component::loadComponentData(XmlElement* element)
{
    if (!element)
        return;
    if (XmlElement* data = element->firstChildElement("ComponentData"))
    {
        data->queryIntAttribute("HullIndexParent", &hullIndexParent);
        data->queryVector3Attribute("LocalDirection", &localDirection);
    }
    readMarkersSets(element);
    readMobileObjects(element);
}

void Component::readMarkersSets(XmlElement* element)
{
    XmlElement* sets = element->firstChildElement("MarkersSets");
    const XmlElement* firstSet = sets ? sets->firstChildElement("MarkersSet") : nullptr;
    const int count = readListCount(sets, countElements(firstSet, "MarkersSet"), "\"MarkersSets\"", "sets");
    if (count <= 0)
        return;
    MarkerRegistry* registry = Singleton<MarkerRegistry>::instance;
    if (!registry)
    {
        logLine("Component \"" + meshFileName + "\": no marker registry; its marker programs are left out", 1);
        return;
    }
    int read = 0;
    // Stops at whichever ends first, the count or the sets themselves.
    for (XmlElement* set = sets->firstChildElement("MarkersSet"); set && read < count;
         set = set->nextSiblingElement("MarkersSet"), ++read)
    {
        MarkerProgram* program = new MarkerProgram(set, this);
        registry->add(program, this);
        // A plain pointer to a program the registry owns; it must not outlive the program, which
        // is why forgetMarkerPrograms exists.
        markers.push_back(program);
        hasMarkers = true;
    }
}

void Component::readMobileObjects(XmlElement* element)
{
    XmlElement* list = element->firstChildElement("MobileObjects");
    if (!list)
        return;
    const int count = readListCount(list, countElements(list->firstChildElement("MobileObject"), "MobileObject"),
                                    "\"MobileObjects\"", "objects");
    list->queryIntAttribute("MobilityType", &mobilityType);
    // Values from -1 to 14 are kept; 15 or -2, for example, becomes -1, with which a hull never
    // starts the animation.
    if (mobilityType < -1 || mobilityType > 14)
        mobilityType = -1;
    // A missing name or position repeats the previous object's.
    std::string name;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    int read = 0;
    for (XmlElement* item = list->firstChildElement("MobileObject"); item && read < count;
         item = item->nextSiblingElement("MobileObject"), ++read)
    {
        item->queryStringAttribute("ModelFileName", &name);
        item->queryVector3Attribute("LocalPosition", &position);
        ModelObject* mobile = new ModelObject(name, getLocalScale(), this, position, Ogre::Quaternion::IDENTITY);
        mobileObjects.push_back(mobile);
        // Pushed in the same pass as the object, so index i names the same object in both vectors.
        // The hull's animations index them together, so adding or removing one entry alone would
        // mix up the rest scales.
        mobileRestScales.push_back(mobile->getLocalScale());
    }
}

// The Number attributes come from the vectors' sizes and so match the children written. An empty
// list is left out entirely, and without mobile objects the mobility type is not saved either.
void Component::saveComponentData(XmlElement* parentElement)
{
    if (!parentElement)
        return;
    saveAliveObjectData(parentElement);
    XmlElement* data = new XmlElement("ComponentData");
    data->setIntAttribute("HullIndexParent", hullIndexParent);
    data->setAttribute("$", layoutBlanks);
    data->setVector3Attribute("LocalDirection", localDirection);
    parentElement->linkEndChild(data);
    if (!markers.empty())
    {
        XmlElement* sets = new XmlElement("MarkersSets");
        sets->setIntAttribute("Number", static_cast<int>(markers.size()));
        for (MarkerProgram* program : markers)
        {
            XmlElement* set = new XmlElement("MarkersSet");
            program->saveData(set);
            sets->linkEndChild(set);
        }
        parentElement->linkEndChild(sets);
    }
    if (!mobileObjects.empty())
    {
        XmlElement* list = new XmlElement("MobileObjects");
        list->setIntAttribute("Number", static_cast<int>(mobileObjects.size()));
        list->setIntAttribute("MobilityType", mobilityType);
        for (ModelObject* mobile : mobileObjects)
        {
            XmlElement* item = new XmlElement("MobileObject");
            item->setAttribute(std::string("ModelFileName"), mobile->getMeshFileName());
            item->setVector3Attribute("LocalPosition", mobile->getNodePosition());
            mobile->writeData(item);
            list->linkEndChild(item);
        }
        parentElement->linkEndChild(list);
    }
}

void Component::applyDirectionAndParent()
{
    // A zero direction cannot be normalised into an axis; it leaves the orientation as the base
    // class set it.
    if (localDirection != Ogre::Vector3::ZERO)
    {
        Ogre::Vector3 direction = localDirection;
        direction.normalise();
        // The turn takes +Z, the component's forward axis, onto the direction: (1, 0, 0) gives a
        // quarter turn about Y. For (0, 0, -1) no single shortest turn exists, and the zero
        // fallback axis lets Ogre pick one for the half turn.
        Ogre::Quaternion turn = Ogre::Vector3::UNIT_Z.getRotationTo(direction, Ogre::Vector3::ZERO);
        turn.normalise();
        setNodeOrientation(turn);
        // attachToParentHull hangs the component with its initial pose, so the turn must be stored
        // there as well as on the node.
        setInitialOrientation(turn);
    }
    if (hullIndexParent != -1)
        setHullIndexParent(hullIndexParent);
    if (parentHull && !parent)
        attachToParentHull();
    syncVisuals();
}

// Changes only the stored link; attaching and detaching are separate calls. The owner must already
// report the hull when this runs, which for an index from the file is during construction.
void Component::setHullIndexParent(int index)
{
    hullIndexParent = index;
    parentHull = nullptr;
    if (index == -1)
        return;
    // The index is tested against the count before getHull sees it, and a hull naming itself is
    // turned down. With an owner that reports no hulls, every index ends as -1.
    if (!ownerElement || index < 0 || index >= ownerElement->getHullCount() || ownerElement->getHull(index) == this)
    {
        logSourceLine(sourcePath, "Component \"" + meshFileName + "\": parent hull index " + std::to_string(index) +
                                      " names no other hull of its element; it hangs on none", 1);
        // The rejected index is forgotten, so a later save writes -1 too.
        hullIndexParent = -1;
        return;
    }
    parentHull = ownerElement->getHull(index);
}

// Defined here and not in the header because converting to the base pointer needs the full
// ComponentOwner type.
ContactElement* Component::getOwnerElement() const
{
    return ownerElement;
}

// Without this the destructor would hand already deleted programs to the registry.
void Component::forgetMarkerPrograms()
{
    markers.clear();
    hasMarkers = false;
}

// The structure is checked first because an owner without one reports a body alpha of 0 by
// default, which would hide the markers of a visible component.
float Component::getMarkerBodyAlpha() const
{
    return ownerElement && ownerElement->getStructure() ? ownerElement->getBodyAlpha() : getAlpha();
}

void Component::setAlpha(float a)
{
    AliveObject::setAlpha(a);
    for (MarkerProgram* program : markers)
        program->setAlpha(a);
    for (ModelObject* mobile : mobileObjects)
        mobile->setAlpha(a);
}

void Component::setAlphaKeepDepth(float a)
{
    AliveObject::setAlphaKeepDepth(a);
    for (MarkerProgram* program : markers)
        program->setAlphaDepthWrite(a);
    for (ModelObject* mobile : mobileObjects)
        mobile->setAlphaKeepDepth(a);
}

void Component::setColours(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                           const std::vector<std::string>* names, bool makeDefault)
{
    AliveObject::setColours(diffuse, emissive, names, makeDefault);
    for (MarkerProgram* program : markers)
        program->setMaterialParameters(diffuse, emissive, names, makeDefault);
    for (ModelObject* mobile : mobileObjects)
        mobile->setColours(diffuse, emissive, names, makeDefault);
}

void Component::blendColours(float t, float red, float green, float blue, const std::vector<std::string>* names,
                             bool skipDiffuse, bool skipEmissive)
{
    AliveObject::blendColours(t, red, green, blue, names, skipDiffuse, skipEmissive);
    for (MarkerProgram* program : markers)
        program->setMaterialColour(t, red, green, blue, names, skipDiffuse, skipEmissive);
    for (ModelObject* mobile : mobileObjects)
        mobile->blendColours(t, red, green, blue, names, skipDiffuse, skipEmissive);
}

void Component::resetMarkers()
{
    for (MarkerProgram* program : markers)
        program->resetMarkers();
}

void Component::syncVisuals()
{
    for (ModelObject* mobile : mobileObjects)
    {
        mobile->reset();
        mobile->setNodePosition(mobile->getNodePosition());
        mobile->setNodeOrientation(mobile->getNodeOrientation());
    }
    // At 1 the hull's animateMobileObjects returns at once, so the objects stay at rest until
    // restartMobility sets 0.
    mobilityBlend = 1.0f;
    mobilityTime = GameClock::currentGameMs();
}

// Attaches again only when something has detached the component in the meantime; one still hanging
// on its hull is left there.
void Component::reset()
{
    AliveObject::reset();
    resetMarkers();
    syncVisuals();
    if (parentHull && !parent)
        attachToParentHull();
}

// The hull is let go before the base class destroys the object, while parentHull stays set for a
// later reset.
void Component::destroy(bool withEffects)
{
    resetMarkers();
    syncVisuals();
    if (parentHull && parent)
        detachFromParentHull();
    AliveObject::destroy(withEffects);
}

// The component stands as both the part hit and the hull, at depth 1. The owner's default passes
// the hit on only if asHull answers, so a hit on a plain module ends there.
void Component::onDamaged(ContactElement* source, int mode)
{
    if (ownerElement)
        ownerElement->propagateHit(source, this, this, 1.0f, mode);
}

void Component::kill(bool force)
{
    // Keeps a second kill from spawning the effects again; force skips this test.
    if (!force && !isAlive())
        return;
    if (parentHull && parent)
        detachFromParentHull();
    setLife(0.0f);
    spawnKillEffects();
}

void Component::attachToParentHull()
{
    // The pose from the file, relative to the hull: a component killed off its hull keeps its
    // world pose on its node, and would otherwise come back offset by the hull's own pose.
    if (parentHull)
        parentHull->attachChild(this, getInitialPosition(), getInitialOrientation(), true, true, false);
}

void Component::detachFromParentHull()
{
    if (parent)
        parent->detachChild(this);
}

// A component without a parent hull counts as supported even when dead. One with a parent hull
// needs that hull alive and, through isConnected, must itself be alive.
bool Component::isSupported() const
{
    return !parentHull || (parentHull->isAlive() && isConnected());
}

// With a parent index, the question is whether the parent hull reaches the main hull. Without one,
// a hull asks about itself and any other component counts as connected.
bool Component::isConnected() const
{
    if (hullIndexParent == -1)
    {
        const Component* hull = const_cast<Component*>(this)->asHull();
        if (!hull)
            return true;
        return isAlive() && ownerElement && ownerElement->isHullConnected(hull);
    }
    return isAlive() && parentHull && parentHull->isAlive() && ownerElement &&
           ownerElement->isHullIndexConnected(hullIndexParent);
}

Ogre::Vector3 Component::getLocalDirection() const
{
    return getNodeOrientation() * Ogre::Vector3::UNIT_Z;
}

Ogre::Vector3 Component::getWorldDirection() const
{
    return getWorldOrientation() * Ogre::Vector3::UNIT_Z;
}

Ogre::Vector3 Component::getWorldUp() const
{
    return getWorldOrientation() * Ogre::Vector3::UNIT_Y;
}

// Turns the node only. localDirection and the initial orientation keep their values, so saving or
// attaching again uses the earlier direction.
void Component::setDirection(const Ogre::Vector3& direction)
{
    setNodeOrientation(Ogre::Vector3::UNIT_Z.getRotationTo(direction, Ogre::Vector3::ZERO));
}
