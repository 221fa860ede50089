/*
 * Runs a black hole: a pull requested from GravityWell, an influence zone and a set of spinning
 * rings, restarted together by start() at construction and at reset. Each visual update drives the
 * zone, may launch one ring and then turns and fades the active ones. The affector is held but not
 * deleted here: it is released on restart, on destroy and in the destructor, and dropAffector()
 * forgets it when it is taken back.
 */
#include "Game/World/Landmarks/BlackHole.h"

#include "Game/World/Fields/Affector.h"
#include "Game/World/Landmarks/GravityWell.h"
#include "Game/World/Landmarks/BlackHoleZone.h"
#include "Game/World/Elements/KindDataBlock.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReadScope.h"

#include <algorithm>

namespace
{
// True for half of all 32-bit values, so a raw random draw serves as a coin toss.
bool bit30(uint32_t value)
{
    return (value & (1u << 30)) != 0;
}
}

// The rings.

BlackHoleSpin::BlackHoleSpin(BlackHole* owner, const std::string& meshName)
    : owner(owner), meshName(meshName), rings(ringCount)
{
    Component* hull = owner->getMainHull();
    Ogre::Quaternion orientation;
    owner->getOrientation(orientation);
    for (Ring& ring : rings)
        for (unsigned i = 0; i < modelsPerRing; ++i)
        {
            // With a hull the model is attached to it and starts unturned; without one it has to
            // take the owner's orientation itself.
            ModelObject* model = new ModelObject(meshName, Ogre::Vector3::UNIT_SCALE, hull, Ogre::Vector3::ZERO,
                                                 hull ? Ogre::Quaternion::IDENTITY : orientation);
            model->setAlpha(0.0f);
            ring.models.push_back(model);
        }
}

BlackHoleSpin::~BlackHoleSpin()
{
    // The rings own their models through raw pointers, which is why the class forbids copying.
    for (Ring& ring : rings)
        for (ModelObject* model : ring.models)
            delete model;
}

void BlackHoleSpin::reset()
{
    for (Ring& ring : rings)
    {
        ring.idle = true;
        ring.progress = 0.0f;
        for (ModelObject* model : ring.models)
        {
            // The models hang on the main hull, whose orientation is the owner's.
            model->setNodePosition(Ogre::Vector3::ZERO);
            model->setNodeOrientation(Ogre::Quaternion::IDENTITY);
            model->setAlpha(0.0f);
            model->setLocalScale(Ogre::Vector3::UNIT_SCALE);
        }
    }
}

void BlackHoleSpin::launch()
{
    // With every ring busy the launch is dropped, so no running ring is cut short.
    const auto found = std::find_if(rings.begin(), rings.end(), [](const Ring& ring) { return ring.idle; });
    if (found == rings.end())
        return;
    found->idle = false;
    found->progress = 0.0f;
    RandomGenerator& random = RandomGenerator::shared();
    for (ModelObject* model : found->models)
    {
        // The cap keeps r below 0.8 even if the draw returns its upper bound.
        const float r = std::min(random.uniform(0.0f, 0.8f), 0.7999999f);
        const float sign = bit30(random.advance()) ? -1.0f : 1.0f;
        model->setNodePosition(Ogre::Vector3(0.0f, sign * r, 0.0f));
        model->setNodeOrientation(Ogre::Quaternion::IDENTITY);
        // 0 to 350 degrees.
        model->yaw(random.uniform(0.0f, 6.1086526f));
        model->setAlpha(1.0f);
        // Rings farther from the centre are smaller: r = 0 gives scale 1, r = 0.5 gives 0.85.
        model->setLocalScale(Ogre::Vector3(1.0f - 0.3f * r));
    }
}

void BlackHoleSpin::update()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock || !clock->renderStep)
        return;
    const float dt = clock->renderStepSeconds * clock->timeScale;
    for (Ring& ring : rings)
    {
        if (ring.idle)
            continue;
        // Progress grows by a half per second: after 1 s both progress and alpha are 0.5. At 1 the
        // ring turns idle in the same step that sets its alpha to 0, so a free ring is left
        // invisible.
        ring.progress = std::clamp(ring.progress + 0.5f * dt, 0.0f, 1.0f);
        if (ring.progress >= 1.0f)
            ring.idle = true;
        for (ModelObject* model : ring.models)
        {
            model->yaw(6.0f * dt);
            model->setAlpha(1.0f - ring.progress);
        }
    }
}

size_t BlackHoleSpin::countActive() const
{
    return static_cast<size_t>(std::count_if(rings.begin(), rings.end(), [](const Ring& ring) { return !ring.idle; }));
}

// The black hole.

BlackHole::BlackHole(Player* owner, const std::string& path, const Ogre::Vector3* position,
                     const Ogre::Quaternion* orientation)
    : StaticElement(owner, path, position, orientation)
{
    const XmlReadScope reading(path); // what is built from the file names it in the log
    XmlDocument document;
    // Without the root tag the constructor ends here, with zone, spin and affector still null; the
    // other methods test for that.
    if (!XmlFile::loadRoot(&document, path, "BLACKHOLE"))
        return;
    zone = std::make_unique<BlackHoleZone>(this, zoneRadius);
    spin = std::make_unique<BlackHoleSpin>(this, "spin.mesh");
    lastSpinDrawMs = GameClock::currentGameMs();
    Ogre::Vector3 where;
    getPosition(where);
    materialise(where, RandomGenerator::shared().randomOrientation());
    start();
}

BlackHole::~BlackHole()
{
    // An affector still held must not follow a black hole that is gone.
    releaseAffector();
}

void BlackHole::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    Element::reset(newOwner, position, orientation);
    Ogre::Vector3 where;
    getPosition(where);
    materialise(where, RandomGenerator::shared().randomOrientation());
    start();
}

void BlackHole::saveTemplate(const std::string& path)
{
    writeTemplate(path, "BLACKHOLE");
}

void BlackHole::saveData(XmlElement* root)
{
    Element::saveData(root);
    appendEmptyDataBlock(root, "BlackHoleData");
}

void BlackHole::start()
{
    // The old pull is let go first, so that a restart does not leave it running beside the new
    // one.
    if (affector)
        releaseAffector();
    affector = GravityWell::requestPull(this, this, 100.0f, 100.0f, Ogre::ColourValue(1.0f, 1.0f, 1.0f, 0.001f));
    // The request can yield nothing; the black hole then works without a pull.
    if (affector)
        affector->follow(this, false);
    restartEffects();
}

void BlackHole::restartEffects()
{
    if (zone)
        zone->restart();
    if (spin)
        spin->reset();
    // The draw timer restarts too, so the next ring comes more than 100 ms from now at the
    // earliest.
    lastSpinDrawMs = GameClock::currentGameMs();
}

void BlackHole::releaseAffector()
{
    GravityWell::releasePull(affector);
    affector = nullptr;
}

void BlackHole::dropAffector(Affector* taken)
{
    // A late notice about an earlier affector must not clear the one held now.
    if (taken == affector)
        affector = nullptr;
}

void BlackHole::finishMaterialising()
{
    Element::finishMaterialising();
    // Drops the rings and the inside count gathered while the element was still materialising.
    restartEffects();
}

void BlackHole::destroy(bool withEffects)
{
    // The pull goes before the base class takes the element down; a call on an element already
    // dead releases nothing.
    if (isAlive())
        releaseAffector();
    Element::destroy(withEffects);
}

void BlackHole::updateVisuals()
{
    Element::updateVisuals();
    if (zone)
        zone->update();
    const uint32_t now = GameClock::currentGameMs();
    // The unsigned difference stays right when the millisecond counter wraps. The timer restarts
    // whether or not the toss succeeds, so there are fewer than ten tosses a second and on average
    // fewer than five launches; at 2 s a ring, ten rings are about enough.
    if (now - lastSpinDrawMs > 100)
    {
        lastSpinDrawMs = now;
        if (bit30(RandomGenerator::shared().advance()) && spin)
            spin->launch();
    }
    if (spin)
        spin->update();
}

int BlackHole::onContact(btCollisionShape*, ContactElement* other, btCollisionShape* otherPart, const Ogre::Vector3&)
{
    return GravityWell::swallowOnContact(dynamic_cast<Element*>(other), otherPart, false) ? 1 : 0;
}

void BlackHole::applyAlpha(float a)
{
    Element::applyAlpha(a);
    // Scales the present alpha, so an idle ring stays invisible. For active rings the next render
    // step in BlackHoleSpin::update() sets the alpha anew from their progress.
    if (spin)
        for (BlackHoleSpin::Ring& ring : spin->rings)
            for (ModelObject* model : ring.models)
                model->setAlpha(a * model->getAlpha());
}

void BlackHole::setAlphaTarget(float a)
{
    Element::setAlphaTarget(a);
    if (affector)
        affector->setAlphaTarget(a);
}

void BlackHole::setQueryFlags(uint32_t flags)
{
    Element::setQueryFlags(flags);
    if (spin)
        for (BlackHoleSpin::Ring& ring : spin->rings)
            for (ModelObject* model : ring.models)
                model->setQueryFlags(flags);
    if (affector)
        affector->setQueryFlags(flags);
}
