/*
 * Builds physical bodies from an XML list, all sharing one contact element, and plays four timed
 * events on them once. The constructor fills two parallel lists, bodies and names, and find relies
 * on their indices matching. Each fixedUpdate adds the clock's logic step to a running time and
 * fires at most one event, looking its bodies up by name, so an absent body only makes an event do
 * nothing.
 */
#include "Game/States/Sandbox/BodiesSandbox.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Physics/ComponentOwner.h"

#include <OgreColourValue.h>

namespace
{
// The test element the bodies belong to: every contact counts, hits are only logged.
class SandboxElement : public ComponentOwner
{
public:
    int onContact(btCollisionShape*, ContactElement*, btCollisionShape*, const Ogre::Vector3&) override { return 1; }
    ContactElement* getRootOwner() override { return this; }
    int getCollisionGroup() const override { return 1; }
    bool isUnitOrProjectile() const override { return false; }
    void propagateHit(ContactElement*, Component*, Component*, float factor, int mode) override
    {
        logLine("Test bodies: a hit of factor " + std::to_string(factor) + " in mode " + std::to_string(mode), 3);
    }
    int getHullCount() const override { return 0; }
    Component* getHull(int) override { return nullptr; }
    bool isHullConnected(const Component*) const override { return true; }
    bool isHullIndexConnected(int) const override { return true; }
};

// Every body but the floor falls toward it with this acceleration of its own.
const Ogre::Vector3 fallAcceleration(0.0f, -6.0f, 0.0f);
}

BodiesSandbox::BodiesSandbox(const std::string& path) : element(std::make_unique<SandboxElement>())
{
    XmlDocument document(path);
    if (!document.loadFile(path))
    {
        logLine("Test bodies: \"" + path + "\" could not be read; no bodies", 1);
        return;
    }
    XmlElement* root = document.firstChildElement("TESTBODIES");
    if (!root)
        logLine("Test bodies: \"" + path + "\" has no root \"TESTBODIES\"; no bodies", 1);
    // A missing root or list ends up as null here, and the loop below then runs zero times, which
    // leaves a valid sandbox without bodies.
    XmlElement* list = root ? root->firstChildElement("Components") : nullptr;
    const XmlElement* first = list ? list->firstChildElement("Component") : nullptr;
    const int count = readListCount(list, countElements(first, "Component"), "\"Components\"", "bodies");
    // The loop stops at the count or at the end of the elements, whichever comes first: a count of
    // 2 over three elements builds two bodies.
    for (XmlElement* item = list ? list->firstChildElement("Component") : nullptr;
         item && static_cast<int>(bodies.size()) < count; item = item->nextSiblingElement("Component"))
    {
        std::string name;
        item->queryStringAttribute("Name", &name);
        Component* body = new Component(item, element.get());
        // Both lists grow together, because find returns the body at the index where it met the
        // name.
        bodies.push_back(body);
        names.push_back(name);
        body->setAlpha(1.0f);
        body->enableSimulation(false);
        body->clearCollisionFlags();
        // The mass decides the role: a body without positive mass becomes static and receives no
        // gravity.
        if (body->getMass() > 0.0f)
            body->setGravity(fallAcceleration);
        else
            body->setStatic();
    }
}

BodiesSandbox::~BodiesSandbox()
{
    // The bodies go in reverse order of creation. The element they were built with is a member, so
    // it is released only after this loop.
    for (auto body = bodies.rbegin(); body != bodies.rend(); ++body)
        delete *body;
}

Component* BodiesSandbox::find(const std::string& name) const
{
    // With duplicate names the first one read wins.
    for (size_t index = 0; index < names.size(); ++index)
        if (names[index] == name)
            return bodies[index];
    return nullptr;
}

void BodiesSandbox::fixedUpdate()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock)
        return;
    seconds += clock->logicStepSeconds;
    // The timed events, in order: a hit, a kill, a merge and its detachment.
    static const float times[] = {4.0f, 6.0f, 8.0f, 12.0f};
    // The count is tested first, so that times is not indexed past its end after the last event.
    // If time jumped from 3 to 7 seconds, the hit would fire now and the kill on the next call.
    if (nextEvent >= 4 || seconds < times[nextEvent])
        return;
    Component* target = find("Spheroid");
    Component* holder = find("Cuboid");
    Component* merged = find("Cone");
    // The index moves on before the case runs, so an event whose body is missing is passed over,
    // not retried.
    switch (nextEvent++)
    {
    case 0:
        if (target)
            target->applyDamage(element.get(), 10.0f, Ogre::ColourValue(1.0f, 0.2f, 0.1f), 0);
        break;
    case 1:
        if (target)
            target->applyDamage(element.get(), 1000.0f, Ogre::ColourValue(1.0f, 0.2f, 0.1f), 0);
        break;
    case 2:
        if (holder && merged && !merged->getParent())
            holder->attachChildInPlace(merged, true, true, true);
        break;
    default:
        // Detaches only what the previous event attached: if the merge was skipped, the parent
        // differs and nothing happens.
        if (holder && merged && merged->getParent() == holder)
            holder->detachChild(merged);
        break;
    }
}
