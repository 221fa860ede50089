/*
 * Runs an affector's life from start to recycling. Construction and restart both pass through
 * takeSetup and start, so a reused affector begins in the same state as a new one. Each logic step
 * adds to elapsed, and scale, push force and visibility are all worked out from it. Contacts enter
 * through onContact, which sorts out what may be pushed and hands the hull to push. The end runs
 * through destroy, after which isFinished waits for the body's alpha to reach 0.
 */
#include "Game/World/Fields/Affector.h"
#include "Game/World/Elements/KindDataBlock.h"

#include "Game/World/Fields/AffectorTypes.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReadScope.h"

namespace
{
float logicStepSeconds()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    // Without a clock the step is 0, so elapsed and everything worked out from it stands still.
    return clock ? clock->logicStepSeconds : 0.0f;
}

bool renderStep()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock && clock->renderStep;
}

bool differs(const Ogre::Vector3& a, const Ogre::Vector3& b)
{
    return a.x != b.x || a.y != b.y || a.z != b.z;
}
}

Affector::Affector(const AffectorSetup& setup)
    : Element(setup.owner, setup.path, &setup.position, &setup.orientation)
{
    takeSetup(setup);
    const XmlReadScope reading(setup.path); // what is built from the file names it in the log
    XmlDocument document;
    if (XmlFile::loadRoot(&document, setup.path, "AFFECTOR"))
        setColour(setup.colour, true);
    // Started in any case: an affector whose template failed still has its time and scale set.
    start();
}

Affector::~Affector()
{
    // The holder has to forget this affector before the memory goes, or it would keep a dangling
    // pointer.
    releaseHolder();
}

void Affector::saveTemplate(const std::string& path)
{
    writeTemplate(path, "AFFECTOR");
}

void Affector::saveData(XmlElement* root)
{
    Element::saveData(root);
    appendEmptyDataBlock(root, "AffectorData");
}

void Affector::start()
{
    currentScale = startScale;
    elapsed = 0.0f;
    setAlpha(0.0f);
    setScale(Ogre::Vector3(startScale));
    // A reused affector comes back with its simulation off, since update switches it off past half
    // the growth and destroy does so too.
    if (isSimulationDisabled())
        enableSimulation(isUnitOrProjectile());
}

void Affector::restart(const AffectorSetup& setup)
{
    // Done before the new setup is taken, so the former holder no longer drives the affector when
    // it starts for its next requester.
    releaseHolder();
    Element::reset(setup.owner, &setup.position, &setup.orientation);
    if (followed)
        stopFollowing();
    takeSetup(setup);
    setColour(setup.colour, true);
    start();
}

void Affector::takeSetup(const AffectorSetup& setup)
{
    requester = setup.requester;
    exclusionMode = setup.exclusionMode;
    startScale = setup.numbers.startScale;
    finalScale = setup.numbers.finalScale;
    growthTime = setup.numbers.growthTime;
    lifeTime = setup.numbers.lifeTime;
    strength = setup.numbers.strength;
}

void Affector::releaseHolder()
{
    AffectorHolder* previous = holder;
    // Cleared before the call, so a holder that calls back into releaseHolder finds null and the
    // two cannot loop.
    holder = nullptr;
    if (previous)
        previous->dropAffector(this);
}

void Affector::update()
{
    // Read before elapsed advances, so the step that crosses the life time still sets a scale.
    // With life time 1, elapsed 0.98 and a step of 0.05, growing is true and the scale is worked
    // out for 1.03.
    const bool growing = isPermanent() || lifeTime > elapsed;
    Element::update();
    updateFollow();
    elapsed += logicStepSeconds();
    if (growing)
    {
        const float g = AffectorTypes::growthFactor(elapsed, growthTime);
        // A linear blend: start 1, final 5 and g 0.5 give scale 3.
        currentScale = startScale + (finalScale - startScale) * g;
        setScale(Ogre::Vector3(currentScale));
        // Only the first half of the growth touches anything.
        if (g > 0.5f && !isSimulationDisabled())
        {
            if (hasContactResponse())
                setNoContactResponse();
            if (!isSimulationDisabled())
                disableSimulation();
        }
    }
    // destroy leaves both times at 1, so this holds again on every later step until the affector
    // is recycled or restarted.
    if (!isPermanent() && elapsed >= lifeTime)
        destroy(true);
}

void Affector::updateVisuals()
{
    Element::updateVisuals();
    updateFollow();
    if (!renderStep())
        return;
    const float q = AffectorTypes::visibility(elapsed, lifeTime);
    setMaterialParameters(colour, colour, nullptr, false);
    // The body shows at most a tenth of its colour's alpha: alpha 1 with q 0.5 gives a target of
    // 0.05.
    if (showsAlpha())
        setAlphaTarget(colour.a * 0.1f * q);
    else if (!isPermanent() && elapsed >= lifeTime)
        // A body that shows no alpha of its own stays faint for its models while it lives (the
        // radial ray's 0.0001); at its end it is hidden, or it would never count as finished
        // and its pool would never take it back.
        setAlphaTarget(0.0f);
}

void Affector::updateFollow()
{
    if (!followed)
        return;
    if (!followed->isMainHullAlive())
    {
        // destroy also drops the followed pointer, so the dead element is not asked for its
        // position below.
        destroy(true);
        return;
    }
    Ogre::Vector3 followedPosition;
    followed->getPosition(followedPosition);
    Ogre::Vector3 position;
    getPosition(position);
    // The offset keeps its world direction: it does not swing round when the followed element
    // turns.
    const Ogre::Vector3 target = followedPosition + followOffset;
    if (differs(target, position))
        setPosition(target);
    Ogre::Quaternion followedOrientation;
    followed->getOrientation(followedOrientation);
    // The followed orientation is taken over in either case. The flag only adds a turn in front of
    // it, the one that brings the offset's direction onto the followed element's Z axis; Y serves
    // as the axis when the two point in opposite directions.
    Ogre::Quaternion turn = Ogre::Quaternion::IDENTITY;
    if (followOrientation)
        turn = followOffset.getRotationTo(followedOrientation * Ogre::Vector3::UNIT_Z, Ogre::Vector3::UNIT_Y);
    const Ogre::Quaternion targetOrientation = turn * followedOrientation;
    Ogre::Quaternion orientation;
    getOrientation(orientation);
    if (targetOrientation != orientation)
        setOrientation(targetOrientation);
}

void Affector::follow(Element* element, bool orientationToo)
{
    if (!element)
        return;
    followOrientation = orientationToo;
    Ogre::Vector3 own, other;
    getPosition(own);
    element->getPosition(other);
    // Taken from the present positions, so the affector does not jump when it starts to follow:
    // own x 3 and other x 1 keep it 2 ahead.
    followOffset = own - other;
    followed = element;
}

void Affector::stopFollowing()
{
    followed = nullptr;
    followOffset = Ogre::Vector3::ZERO;
    followOrientation = false;
}

// Attaching means following the position offset without the extra turn; the merge, mass and
// momentum arguments and both hulls are ignored.
void Affector::attach(Element* element, bool, bool, bool, Component*, Component*)
{
    follow(element, false);
}

void Affector::detachFromOwners()
{
    stopFollowing();
}

void Affector::detachChild(Element*)
{
    stopFollowing();
}

void Affector::detachAll(bool)
{
    stopFollowing();
}

bool Affector::isFinished() const
{
    // A permanent affector can finish only after destroy has given it a life time of 1. The alpha
    // test keeps it out of the pool until it has faded.
    return !isPermanent() && elapsed >= lifeTime && getBodyAlpha() == 0.0f;
}

bool Affector::isExcluded(Element* element) const
{
    // In mode 1 a null requester matches a null element, so hulls without an element owner are
    // spared.
    if (exclusionMode == 1)
        return element == requester;
    if (exclusionMode == 2)
    {
        const Player* requesterOwner = requester ? requester->getOwner() : nullptr;
        // With no requester the owner compared is null, so this mode then spares the elements that
        // have no owner.
        return element && element->getOwner() == requesterOwner;
    }
    return false;
}

int Affector::onContact(btCollisionShape*, ContactElement* other, btCollisionShape* otherPart, const Ogre::Vector3& point)
{
    Element* element = dynamic_cast<Element*>(other);
    if (!element)
        return 1;
    // This is the one path that answers 0; the others answer 1 whether the hull was pushed or not.
    if (!element->hasContactResponse())
        return 0;
    if (!element->isAffectable())
        return 1;
    Component* hull = element->findOwnHull(otherPart);
    if (!hull)
        return 1;
    Element* hullElement = dynamic_cast<Element*>(hull->getOwner());
    // A human player's unit is never pushed.
    if (hullElement && hullElement->asUnitHuman())
        return 1;
    if (isExcluded(hullElement))
        return 1;
    push(hull, point, 0.01f);
    return 1;
}

Ogre::Vector3 Affector::pushForceAt(const Ogre::Vector3& point, float factor) const
{
    Ogre::Vector3 centre;
    getPosition(centre);
    return AffectorTypes::pushForce(centre, point, AffectorTypes::growthFactor(elapsed, growthTime), strength, factor);
}

void Affector::push(Component* hull, const Ogre::Vector3& point, float factor)
{
    // The second argument is the contact point relative to the hull's position, so a push off its
    // centre can also turn it.
    hull->applyForceAtPoint(pushForceAt(point, factor), point - hull->getWorldPosition());
}

void Affector::destroy(bool withEffects)
{
    // Equal, non-zero times end the life at once and make a permanent affector (life time 0) an
    // ordinary finished one, which leaves only the fade to wait for.
    elapsed = 1.0f;
    lifeTime = 1.0f;
    if (followed)
        stopFollowing();
    if (!isSimulationDisabled())
        disableSimulation();
    Element::destroy(withEffects);
}

float Affector::getFadeFactor() const
{
    return AffectorTypes::fadeFactor(elapsed, lifeTime);
}
