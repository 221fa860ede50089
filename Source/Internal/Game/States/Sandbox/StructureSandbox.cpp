/*
 * Runs a repeating show on one structure loaded from XML. Each logic step advances a local clock,
 * turns the main hull to the angle for that time and fires the next timed event once it is due.
 * The last hits are meant to finish the element, which reports back through destroyAfter;
 * fixedUpdate then stops steering, waits and calls restart, which resets the structure and the
 * clock together. A file that cannot be read leaves a structure without a main hull, and the step
 * and the restart then do nothing.
 */
#include "Game/States/Sandbox/StructureSandbox.h"

#include "Game/World/Elements/Element.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/Hull.h"
#include "GameEngine/Physics/Structure.h"
#include "GameEngine/Scene/MarkerProgram.h"

#include <OgreColourValue.h>

namespace
{
// The test element: owns its structure; being finished starts the countdown to the restart.
class StructureElement : public Element
{
public:
    explicit StructureElement(XmlElement* root) : Element(root) {}
    int onContact(btCollisionShape*, ContactElement*, btCollisionShape*, const Ogre::Vector3&) override { return 1; }
    void destroyAfter(float seconds) override
    {
        // Only the first call counts, so repeated calls cannot push the restart back.
        if (finishedAt >= 0.0f)
            return;
        // Stored as a time on the show's clock: finished at 16 s with a delay of 2 s gives 18, and
        // the restart follows at 23.
        finishedAt = now + seconds;
        logLine("Test structure: finished, destroyed after " + std::to_string(seconds) + " s", 3);
    }
    void onVitalHullLost(Component*) override { logLine("Test structure: a vital hull lost to the player", 3); }

    // Copied from the sandbox's clock at each step, because destroyAfter is given a delay but no
    // time.
    float now = 0.0f;
    // Negative means not finished; any value from zero up puts fixedUpdate into its waiting
    // branch.
    float finishedAt = -1.0f;
};

// The player's side of the hits.
class Attacker : public Element
{
public:
    int onContact(btCollisionShape*, ContactElement*, btCollisionShape*, const Ogre::Vector3&) override { return 1; }
    // Marks the hits made in this element's name as the human player's.
    bool isHumanPlayerElement() const override { return true; }
};

StructureElement* owner(const std::unique_ptr<Element>& element)
{
    // The cast holds because the constructor stores a StructureElement here and nothing replaces
    // it.
    return static_cast<StructureElement*>(element.get());
}

// The file order of the links: the counted slide.
constexpr int slideLink = 3;
// The hulls: the vital hulls of layer 2 and the one of layer 1.
constexpr int firstLayerTwoHull = 5;
constexpr int secondLayerTwoHull = 6;
constexpr int layerOneHull = 7;
// A full turn takes about 18 s, so the break at 16 s comes at 5.6 radians, shortly before the
// first turn is complete.
constexpr float turnRate = 0.35f; // radians per second
const Ogre::ColourValue hitColour(1.0f, 0.3f, 0.1f);
}

StructureSandbox::StructureSandbox(const std::string& path, const Ogre::Vector3& place)
    : attacker(std::make_unique<Attacker>()), place(place)
{
    XmlDocument document(path);
    // The root is null both when the file fails to load and when it has no TESTSTRUCTURE element.
    XmlElement* root = document.loadFile(path) ? document.firstChildElement("TESTSTRUCTURE") : nullptr;
    if (!root)
        logLine("Test structure: \"" + path + "\" could not be read; the structure is empty", 1);
    // Built even without a root, so the getters always have an element to ask.
    element = std::make_unique<StructureElement>(root);
    restart();
}

// Defined here because the header only declares Element, and the unique pointers need the full
// type to delete it.
StructureSandbox::~StructureSandbox() = default;

Structure* StructureSandbox::getStructure() const
{
    return element->getStructure();
}

Element* StructureSandbox::getElement() const
{
    return element.get();
}

void StructureSandbox::restart()
{
    Structure* structure = getStructure();
    if (!structure->getMainHull())
        return;
    // The links are dropped while the hulls are still where they drifted; the hulls are then made
    // active and stopped before the structure is reset and moved.
    structure->disconnectLinks(false);
    for (Hull* hull : structure->getHulls())
    {
        hull->enableSimulation(true);
        hull->clearCollisionFlags();
        hull->stop();
    }
    structure->reset();
    structure->setPosition(place);
    structure->setAlpha(1.0f);
    // The finish time has to go along with the clock: if it stayed, the new show would begin in
    // the waiting branch and fire no events.
    owner(element)->finishedAt = -1.0f;
    seconds = 0.0f;
    nextEvent = 0;
}

void StructureSandbox::hitHull(int index, float amount)
{
    if (Hull* hull = getStructure()->getHull(index))
        hull->applyDamage(attacker.get(), amount, hitColour, 0);
}

void StructureSandbox::fixedUpdate()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    Structure* structure = getStructure();
    Hull* main = structure->getMainHull();
    if (!clock || !main)
        return;
    seconds += clock->logicStepSeconds;
    StructureElement* self = owner(element);
    // Passed on before the structure's update and the hits, so that a finish reported during this
    // step gets this step's time.
    self->now = seconds;
    if (self->finishedAt >= 0.0f)
    {
        if (seconds >= self->finishedAt + restartSeconds)
        {
            // Counted here and not in restart, which the constructor also calls for the first
            // show.
            ++restarts;
            restart();
        }
        // The main hull is no longer held in place, but the structure still needs its update while
        // the pieces drift.
        structure->update();
        return;
    }
    // The main hull turns in place, the hulls merged into it with it; the hull on the rope follows.
    main->stop();
    // The angle is computed from the total time, not added up, so errors do not build up: at 10 s
    // it is 3.5 radians.
    main->setWorldOrientation(Ogre::Quaternion(Ogre::Radian(turnRate * seconds), Ogre::Vector3::UNIT_Y));
    main->setWorldPosition(place);
    structure->update();

    // The timed events: marker patterns, slides, then the hits that open layer 1 and finish it.
    static const float times[] = {1.0f, 4.0f, 7.0f, 8.0f, 10.0f, 12.0f, breakSeconds};
    // The count is checked first, as there are only seven times to read. At most one event fires
    // per step.
    if (nextEvent >= 7 || seconds < times[nextEvent])
        return;
    // A main hull without markers gives null, and the marker events then leave out the pattern.
    MarkerProgram* chase = main->getMarkers().empty() ? nullptr : main->getMarkers().front();
    // The increment moves to the next event as this one is chosen, so each fires once per show.
    switch (nextEvent++)
    {
    case 0:
        structure->setIterations(slideLink, 0, 2);
        if (chase)
            chase->startKind(1, 0.8f);
        break;
    case 1:
        if (chase)
            chase->startKind(3, 0.6f);
        break;
    case 2:
        structure->setIterations(slideLink, 0, 2);
        if (chase)
            chase->startKind(9, 1.2f);
        break;
    case 3:
        hitHull(firstLayerTwoHull, 1000.0f);
        break;
    case 4:
        hitHull(secondLayerTwoHull, 1000.0f);
        break;
    case 5:
        // A smaller hit that wounds the hull, four seconds before the one meant to destroy it.
        hitHull(layerOneHull, 60.0f);
        break;
    // Event 6, at breakSeconds. The restart does not follow from this hit itself but from the
    // destroyAfter call.
    default:
        hitHull(layerOneHull, 1000.0f);
        break;
    }
}

void StructureSandbox::update()
{
    getStructure()->updateVisuals();
}
