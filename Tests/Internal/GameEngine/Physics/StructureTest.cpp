// Structures in the real scene under Xvfb: the "HULL" and "LINKS" blocks, link order against the
// file's index, parent walks, break effects, rope mass, vital layers and the element's end, the
// layout restored by reset, scaling, the vital core's heartbeat and lock-on flags, the mobility
// animation, movable links moving their hull, and the writer read back.

#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Managers/HighlightAnimator.h"
#include "GameEngine/Managers/MarkerRegistry.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Physics/ComponentOwner.h"
#include "GameEngine/Physics/Hull.h"
#include "GameEngine/Physics/Link.h"
#include "GameEngine/Physics/LinkMovable.h"
#include "GameEngine/Physics/LinkRope.h"
#include "GameEngine/Physics/LinkSet.h"
#include "GameEngine/Physics/SoftObjectRope.h"
#include "GameEngine/Physics/Structure.h"
#include "GameEngine/Physics/VitalHull.h"
#include "GameEngine/Scene/MarkerProgram.h"

#include <BulletSoftBody/btSoftBody.h>
#include "Internal/GameEngine/Physics/PhysicsTestSupport.h"
#include "Internal/GameEngine/Support/CapturedLog.h"
#include "Internal/GameEngine/Support/ModelObjectFixture.h"

#include <OgreMath.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// An element that owns one structure and records what the structure asks of it.
class StructureOwner : public ComponentOwner
{
public:
    int onContact(btCollisionShape*, ContactElement*, btCollisionShape*, const Ogre::Vector3&) override { return 1; }
    ContactElement* getRootOwner() override { return this; }
    int getCollisionGroup() const override { return 1; }
    bool isUnitOrProjectile() const override { return false; }
    bool isHumanPlayerElement() const override { return human; }
    Structure* getStructure() override { return structure.get(); }
    void destroyAfter(float seconds) override { destroyDelays.push_back(seconds); }
    void onVitalHullLost(Component* hull) override { lostVitalHulls.push_back(hull); }

    std::unique_ptr<Structure> structure;
    std::vector<float> destroyDelays;
    std::vector<Component*> lostVitalHulls;
    bool human = false;
};

struct HullPlan
{
    int type = 0;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    float mass = 1.0f;
    float life = 10.0f;
    int layer = 0;
    std::string core = "SceneTestSquare.mesh";
    std::string extra;
    std::string mesh = "SceneTestSquare.mesh";
    float scale = 1.0f;
};

std::string number(float v)
{
    return std::to_string(v);
}

std::string vector(const std::string& name, const Ogre::Vector3& v)
{
    return name + "X=\"" + number(v.x) + "\" " + name + "Y=\"" + number(v.y) + "\" " + name + "Z=\"" + number(v.z) + "\"";
}

std::string hullText(const HullPlan& h, const std::string& tag = "Hull")
{
    std::string text = "<" + tag + " HullType=\"" + std::to_string(h.type) + "\"><ObjectData ModelFileName=\"" + h.mesh +
                       "\" " + vector("Scale", Ogre::Vector3(h.scale)) + " " + vector("Position", h.position) +
                       "/><PhysicalObjectData CollisionModelFileName=\"SPHEROID\" ObjectMaterial=\"1\" ObjectMass=\"" +
                       number(h.mass) + "\"/><AliveObjectData ObjectMaximumLife=\"" + number(h.life) +
                       "\" DestructionDelay=\"2.5\"/>" + h.extra;
    if (h.type == 1)
        text += "<HullVitalData VitalCoreModelFileName=\"" + h.core + "\" VitalHullLayer=\"" + std::to_string(h.layer) + "\"/>";
    return text + "</" + tag + ">";
}

std::string linkText(int type, int first, int second, int destructible = 1, const std::string& masks = "",
                     const std::string& body = "")
{
    return "<Link LinkType=\"" + std::to_string(type) + "\"><LinkData HullIndexFirst=\"" + std::to_string(first) +
           "\" HullIndexSecond=\"" + std::to_string(second) + "\" Destructible=\"" + std::to_string(destructible) +
           "\" " + masks + "/>" + body + "</Link>";
}

std::string structureText(const std::vector<HullPlan>& hulls, const std::vector<std::string>& links = {},
                          int hullNumber = -1)
{
    std::string text = "<ROOT><HULL Number=\"" + std::to_string(hullNumber < 0 ? int(hulls.size()) : hullNumber) + "\">";
    for (const HullPlan& h : hulls)
        text += hullText(h);
    if (!links.empty())
    {
        text += "<LINKS Number=\"" + std::to_string(links.size()) + "\">";
        for (const std::string& link : links)
            text += link;
        text += "</LINKS>";
    }
    return text + "</HULL></ROOT>";
}

HullPlan at(float x, float y = 0.0f, float z = 0.0f)
{
    HullPlan h;
    h.position = Ogre::Vector3(x, y, z);
    return h;
}

HullPlan vital(float x, int layer)
{
    HullPlan h = at(x);
    h.type = 1;
    h.layer = layer;
    return h;
}

class Structures : public ModelObjectFixture
{
protected:
    void SetUp() override
    {
        ModelObjectFixture::SetUp();
        savedClock = *clock;
        clock->logicStepSeconds = 0.01f;
        clock->renderStepSeconds = 0.01f;
        clock->timeScale = 1.0f;
        clock->renderStep = true;
        clock->renderIdle = true;
        physics.create();
        registry.create();
        animator.create();
    }
    void TearDown() override
    {
        owners.clear();
        texts.clear();
        animator.destroy();
        registry.destroy();
        physics.destroy();
        *clock = savedClock;
        ModelObjectFixture::TearDown();
    }
    // A structure of the text, owned by a new test owner, in the world and reset.
    StructureOwner& build(const std::string& text, bool reset = true)
    {
        owners.push_back(std::make_unique<StructureOwner>());
        StructureOwner& owner = *owners.back();
        owner.structure = std::make_unique<Structure>(&owner, texts.root(text));
        for (Hull* hull : owner.structure->getHulls())
        {
            hull->enableSimulation(false);
            hull->clearCollisionFlags();
            hull->setAlpha(1.0f);
        }
        if (reset)
            owner.structure->reset();
        return owner;
    }
    static std::vector<std::pair<int, int>> order(const std::vector<Link*>& links)
    {
        std::vector<std::pair<int, int>> pairs;
        for (const Link* link : links)
            pairs.emplace_back(link->getHullIndexFirst(), link->getHullIndexSecond());
        return pairs;
    }

    GameClock savedClock;
    PhysicsTest::TestSingleton<PhysicsManager> physics;
    PhysicsTest::TestSingleton<MarkerRegistry> registry;
    PhysicsTest::TestSingleton<HighlightAnimator> animator;
    PhysicsTest::ParsedTexts texts;
    std::vector<std::unique_ptr<StructureOwner>> owners;
};

TEST_F(Structures, HullBlockTakesTheFirstChildrenWhateverTheirTagAndLinksAfterThem)
{
    // Two hulls counted, a plain one under another tag, a vital one, then LINKS: not a hull.
    const std::string text = "<ROOT><HULL Number=\"2\">" + hullText(at(0), "Part") + hullText(vital(2, 3)) +
                             "<LINKS Number=\"1\">" + linkText(0, 0, 1) + "</LINKS></HULL></ROOT>";
    Structure& structure = *build(text).structure;
    ASSERT_EQ(structure.getHullCount(), 2);
    ASSERT_EQ(structure.getVitalHulls().size(), 1u);
    EXPECT_EQ(structure.getVitalHulls()[0], structure.getHull(1));
    EXPECT_FALSE(structure.hasOnlyLayerZeroVitals());
    ASSERT_NE(structure.getLinkSet(), nullptr);
    EXPECT_EQ(structure.getLinkSet()->getLinks().size(), 1u);

    struct Case
    {
        const char* name;
        std::string text;
        int hulls;
        int skipped;
    };
    const Case cases[] = {
        {"more counted than present", structureText({at(0), at(1)}, {}, 5), 2, 0},
        {"no Number", "<ROOT><HULL>" + hullText(at(0)) + "</HULL></ROOT>", 0, 0},
        {"no HULL", "<ROOT/>", 0, 0},
        {"unknown type skipped and counted",
         "<ROOT><HULL Number=\"2\">" + hullText(HullPlan{5, Ogre::Vector3::ZERO, 1.0f, 10.0f, 0, "", "", "", 1.0f}) + hullText(at(0)) + "</HULL></ROOT>", 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Structure& other = *build(c.text).structure;
        EXPECT_EQ(other.getHullCount(), c.hulls);
        EXPECT_EQ(other.getSkippedHulls(), c.skipped);
    }
    // An empty structure answers without a main hull and ignores main-hull operations.
    Structure& empty = *build("<ROOT/>").structure;
    EXPECT_EQ(empty.getMainHull(), nullptr);
    EXPECT_EQ(empty.getLife(), 0.0f);
    empty.setPosition(Ogre::Vector3(1, 2, 3));
    empty.setScale(Ogre::Vector3(2.0f));
    empty.setLife(4.0f);
    EXPECT_TRUE(empty.isInvisible());
}

TEST_F(Structures, LinksIterateByFirstHullAndIndexByFileOrder)
{
    const std::vector<HullPlan> hulls = {at(0), at(2), at(4), at(6)};
    StructureOwner& owner = build(structureText(
        hulls, {linkText(0, 2, 3), linkText(0, 0, 1), linkText(0, 1, 2), linkText(7, 0, 3), linkText(0, 1, 9),
                "<Link LinkType=\"0\"/>"}));
    Structure& structure = *owner.structure;
    LinkSet& links = *structure.getLinkSet();
    EXPECT_EQ(links.getSkippedLinks(), 1);
    using Pairs = std::vector<std::pair<int, int>>;
    // The link without "LinkData" keeps the defaults: hulls 0 and 0, not destructible.
    EXPECT_EQ(order(links.getLinks()), (Pairs{{0, 1}, {0, 0}, {1, 2}, {1, -1}, {2, 3}}));
    EXPECT_EQ(order(links.getLinksByIndex()), (Pairs{{2, 3}, {0, 1}, {1, 2}, {1, -1}, {0, 0}}));
    EXPECT_FALSE(links.getLinksByIndex()[4]->isDestructible());
    // Every link connected: hull 3 hangs on 2, on 1, on 0; the second index 9 named no hull, and
    // hull 0 does not hang on itself.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(structure.getHull(i)->getParent(), structure.getHull(i - 1)) << i;
    EXPECT_EQ(structure.getMainHull()->getParent(), nullptr);
    EXPECT_EQ(links.getParentIndex(3), 2);
    EXPECT_TRUE(structure.isHullIndexConnected(3));
    EXPECT_EQ(links.getChildIndices(1), (std::vector<int>{2}));
    // With (2,3) broken, hull 3 has no connected parent.
    links.getLinksByIndex()[0]->disconnect(false);
    EXPECT_EQ(links.getParentIndex(3), 3);
    EXPECT_FALSE(structure.isHullIndexConnected(3));
    EXPECT_EQ(structure.getHull(3)->getParent(), nullptr);
    // Rigid links add the child's mass to the parent's body.
    EXPECT_FLOAT_EQ(structure.getMainHull()->getMass(), 3.0f);
}

TEST_F(Structures, BreakingPlaysTheEffectsOfTheLinksState)
{
    const std::string both = "EffectsMaskKill=\"100\" EffectsMaskDestroy=\"1000\" EffectMultiplierKill=\"1.5\" "
                             "EffectMultiplierDestroy=\"3\"";
    StructureOwner& owner = build(structureText({at(0), at(2), at(4), at(6)},
                                                {linkText(0, 0, 1, 1, both), linkText(0, 0, 2, 1, "EffectsMaskKill=\"10000\""),
                                                 linkText(0, 0, 3, 0, both)}));
    const std::vector<Link*>& links = owner.structure->getLinkSet()->getLinksByIndex();
    // Only the kill mask in the file: the destroy mask repeats it.
    EXPECT_EQ(links[1]->getEffectsMaskDestroy(), 0b10000u);
    // Connected: both masks, larger multiplier. Disconnected: the destroy mask alone.
    links[0]->disconnect(true);
    EXPECT_EQ(links[0]->getLastEffectsMask(), 0b1100u);
    EXPECT_FLOAT_EQ(links[0]->getLastEffectsMultiplier(), 3.0f);
    links[2]->disconnect(false);
    links[2]->playBreakEffects();
    EXPECT_EQ(links[2]->getLastEffectsMask(), 0b1000u);

    // Vital hull deaths break destructible links only; a whole-structure disconnect breaks the rest.
    StructureOwner& other = build(structureText({at(0), vital(2, 0), vital(4, 0)}, {linkText(0, 0, 1, 1), linkText(0, 0, 2, 0)}));
    Structure& structure = *other.structure;
    structure.getHull(1)->applyDamage(&other, 100.0f, Ogre::ColourValue::White, 0);
    structure.getHull(2)->applyDamage(&other, 100.0f, Ogre::ColourValue::White, 0);
    EXPECT_FALSE(structure.getLinkSet()->getLinksByIndex()[0]->isConnected());
    EXPECT_TRUE(structure.getLinkSet()->getLinksByIndex()[1]->isConnected());
    structure.disconnectLinks(false);
    EXPECT_FALSE(structure.getLinkSet()->getLinksByIndex()[1]->isConnected());
}

TEST_F(Structures, RopesHangBetweenTheirHullsWithAFlooredMass)
{
    const std::string rope = "<LinkRopeData " + vector("PositionFirst", Ogre::Vector3(0, -1, 0)) + " " +
                             vector("PositionSecond", Ogre::Vector3(0, -4, 0)) + " RopeElements=\"6\" RopeMass=\"2\"/>";
    HullPlan light = at(0, -5);
    light.mass = 0.0f;
    HullPlan main = at(0);
    main.mass = 0.0f;
    StructureOwner& owner = build(structureText({main, light}, {linkText(1, 0, 1, 1, "", rope), linkText(1, 0, -1, 1, "", rope),
                                                                linkText(1, 0, 1, 1, "")}));
    const std::vector<Link*>& links = owner.structure->getLinkSet()->getLinksByIndex();
    const auto* both = static_cast<LinkRope*>(links[0]);
    const auto* loose = static_cast<LinkRope*>(links[1]);
    ASSERT_NE(both->getRope(), nullptr);
    ASSERT_NE(loose->getRope(), nullptr);
    // Two weightless hulls: the floor; one hull missing: the floor and the loose preset.
    EXPECT_FLOAT_EQ(both->getRope()->getRopeMass(), LinkRope::minimumRopeMass);
    EXPECT_EQ(both->getRope()->getRopeType(), 1);
    EXPECT_EQ(loose->getRope()->getRopeType(), 0);
    EXPECT_EQ(both->getRope()->getNodeCount(), 8);
    // Anchors in the element's frame: the ends lie below the main hull.
    const btSoftBody* body = both->getRope()->getSoftBody();
    EXPECT_NEAR(body->m_nodes[0].m_x.y(), -1.0f, 1e-4f);
    EXPECT_NEAR(body->m_nodes[body->m_nodes.size() - 1].m_x.y(), -4.0f, 1e-4f);
    // A rope link without "LinkRopeData" keeps its defaults: no segments, anchors at the centre.
    EXPECT_EQ(static_cast<LinkRope*>(links[2])->getRopeElements(), 0);
    EXPECT_FLOAT_EQ(owner.structure->getTotalMass(), 3.0f * LinkRope::minimumRopeMass);
    // Scaling rebuilds the ropes with stretched anchors.
    owner.structure->setScale(Ogre::Vector3(2.0f));
    EXPECT_TRUE(both->getPositionSecond().positionEquals(Ogre::Vector3(0, -8, 0)));
    EXPECT_FLOAT_EQ(both->getStoredRopeMass(), 4.0f);
    ASSERT_NE(both->getRope(), nullptr);
}

TEST_F(Structures, VitalLayersOpenFromTheTopAndTheLastOneFinishesTheElement)
{
    StructureOwner& owner = build(structureText({at(0), vital(2, 2), vital(4, 2), vital(6, 1)},
                                                {linkText(0, 0, 1), linkText(0, 0, 2), linkText(0, 0, 3)}));
    owner.human = true;
    Structure& structure = *owner.structure;
    auto* first = structure.getHull(1)->asVitalHull();
    auto* second = structure.getHull(2)->asVitalHull();
    auto* last = structure.getHull(3)->asVitalHull();
    EXPECT_EQ(structure.getCurrentVitalLayer(), 2);
    EXPECT_TRUE(first->isCoreActive() && second->isCoreActive());
    EXPECT_FALSE(last->isCoreActive());
    EXPECT_EQ(first->getQueryFlags(), 4u);
    EXPECT_EQ(last->getQueryFlags(), 2u);

    first->applyDamage(&owner, 100.0f, Ogre::ColourValue::White, 0);
    EXPECT_EQ(structure.getCurrentVitalLayer(), 2);
    EXPECT_EQ(owner.lostVitalHulls, (std::vector<Component*>{first}));
    second->applyDamage(&owner, 100.0f, Ogre::ColourValue::White, 0);
    EXPECT_EQ(structure.getCurrentVitalLayer(), 1);
    EXPECT_TRUE(last->isCoreActive());
    EXPECT_EQ(last->getQueryFlags(), 4u);
    EXPECT_TRUE(owner.destroyDelays.empty());
    owner.human = false;
    last->applyDamage(&owner, 100.0f, Ogre::ColourValue::White, 0);
    EXPECT_EQ(owner.lostVitalHulls.size(), 2u); // not a human attacker's
    EXPECT_EQ(owner.destroyDelays, (std::vector<float>{2.5f}));
    EXPECT_EQ(structure.getHull(3)->getParent(), nullptr);
    // Reset brings every layer back.
    structure.reset();
    EXPECT_EQ(structure.getCurrentVitalLayer(), 2);
    EXPECT_TRUE(last->isAlive());

    // Only layer-0 vital hulls: losing one breaks its links, the element lives on.
    StructureOwner& flat = build(structureText({at(0), vital(2, 0)}, {linkText(0, 0, 1)}));
    Hull* core = flat.structure->getHull(1);
    EXPECT_TRUE(flat.structure->hasOnlyLayerZeroVitals());
    EXPECT_TRUE(core->asVitalHull()->isCoreActive());
    core->applyDamage(&flat, 100.0f, Ogre::ColourValue::White, 0);
    EXPECT_EQ(core->getParent(), nullptr);
    EXPECT_TRUE(flat.destroyDelays.empty());
    // The main hull's death finishes any element.
    flat.structure->getMainHull()->applyDamage(&flat, 100.0f, Ogre::ColourValue::White, 0);
    EXPECT_EQ(flat.destroyDelays.size(), 1u);
}

// Whatever ends a vital hull (a hit, a kill, a destruction) takes its lock-on mark with it, though
// its core is still flagged active.
TEST_F(Structures, AVitalHullEndedByAHitOrAKillIsNoLongerALockOnTarget)
{
    StructureOwner& owner = build(structureText({at(0), vital(2, 0), vital(4, 0), vital(6, 0)}));
    std::vector<VitalHull*> vitals;
    for (int index : {1, 2, 3})
        vitals.push_back(owner.structure->getHull(index)->asVitalHull());
    for (VitalHull* hull : vitals)
    {
        ASSERT_TRUE(hull->isCoreActive());
        EXPECT_EQ(hull->getQueryFlags(), 4u);
    }
    vitals[0]->applyDamage(&owner, 100.0f, Ogre::ColourValue::White, 0);
    vitals[1]->kill(true);
    vitals[2]->destroy(false);
    for (VitalHull* hull : vitals)
    {
        EXPECT_FALSE(hull->isAlive());
        EXPECT_EQ(hull->getQueryFlags(), 2u);
    }
}

TEST_F(Structures, HitsWalkDownToTheHullsThatCannotBeHit)
{
    HullPlan shell = at(2);
    shell.life = 0.0f; // no maximum: cannot be hit, takes the event
    StructureOwner& owner = build(structureText({at(0), shell, at(4)}, {linkText(0, 0, 1), linkText(0, 1, 2)}));
    Structure& structure = *owner.structure;
    structure.getHull(1)->setLife(1.0f);
    // A live source passes its colour down the hulls that cannot be hit; a dead one takes them along.
    structure.getMainHull()->applyDamage(&owner, 1.0f, Ogre::ColourValue::Red, 0);
    EXPECT_EQ(structure.getHull(1)->getColour(), structure.getMainHull()->getColour());
    structure.getMainHull()->applyDamage(&owner, 100.0f, Ogre::ColourValue::Red, 0);
    EXPECT_FALSE(structure.getHull(1)->isAlive());
    EXPECT_EQ(owner.destroyDelays.size(), 1u);

    // Links in a loop (a hull linked to itself, two hulls linked both ways): nothing hangs under
    // itself, and a hit walks the loop no deeper than there are hulls.
    StructureOwner& looped = build(structureText({at(0), at(2), at(4)}, {linkText(0, 1, 2), linkText(0, 2, 1),
                                                                       linkText(2, 0, 0), linkText(0, 1, 1), linkText(2, 0, 1)}));
    Structure& loop = *looped.structure;
    EXPECT_EQ(loop.getHull(2)->getParent(), loop.getHull(1));
    EXPECT_EQ(loop.getHull(1)->getParent(), nullptr);
    loop.getMainHull()->applyDamage(&looped, 100.0f, Ogre::ColourValue::Red, 0);
    EXPECT_EQ(looped.destroyDelays.size(), 1u);
}

TEST_F(Structures, ResetLaysTheHullsOutAroundTheMovedMainHull)
{
    StructureOwner& owner = build(structureText({at(1), at(3), at(1, 0, 2)}, {linkText(0, 0, 1), linkText(1, 0, 2)}));
    Structure& structure = *owner.structure;
    const Ogre::Quaternion quarter(Ogre::Degree(90), Ogre::Vector3::UNIT_Y);
    structure.setOrientation(quarter);
    structure.setPosition(Ogre::Vector3(10, 0, 0));
    structure.getHull(2)->setWorldPosition(Ogre::Vector3(50, 50, 50)); // hangs free on the rope
    structure.reset();
    EXPECT_TRUE(structure.getHull(1)->getWorldPosition().positionEquals(Ogre::Vector3(10, 0, -2), 1e-3f));
    EXPECT_TRUE(structure.getHull(2)->getWorldPosition().positionEquals(Ogre::Vector3(12, 0, 0), 1e-3f));
    EXPECT_TRUE(structure.getHull(2)->getWorldOrientation().equals(quarter, Ogre::Radian(1e-3f)));
    EXPECT_TRUE(structure.getLinkSet()->getLinks()[0]->isConnected());

    // Unit scale changes nothing and keeps the links; a real factor stretches about hull 0.
    structure.setScale(Ogre::Vector3::UNIT_SCALE);
    EXPECT_EQ(structure.getHull(1)->getParent(), structure.getMainHull());
    structure.setScale(Ogre::Vector3(2.0f));
    EXPECT_TRUE(structure.getHull(2)->getWorldPosition().positionEquals(Ogre::Vector3(14, 0, 0), 1e-3f));
    EXPECT_TRUE(structure.getMainHull()->getWorldScale().positionEquals(Ogre::Vector3(2.0f)));
    // The reset layout follows the main hull's scale.
    structure.reset();
    EXPECT_TRUE(structure.getHull(2)->getWorldPosition().positionEquals(Ogre::Vector3(14, 0, 0), 1e-3f));
}

TEST_F(Structures, CoreBeatsFasterAsLifeRunsOutAndMarksOnlyAnExposedLiveHull)
{
    HullPlan plan = vital(0, 0);
    plan.life = 100.0f;
    HullPlan bare = vital(3, 0);
    bare.core = "";
    StructureOwner& owner = build(structureText({plan, bare}));
    auto* hull = owner.structure->getHull(0)->asVitalHull();
    auto* empty = owner.structure->getHull(1)->asVitalHull();
    ASSERT_NE(hull->getCore(), nullptr);
    EXPECT_FLOAT_EQ(hull->getCore()->getLocalScale().x, VitalHull::coreScale);
    // Swell 2.5 phase units at 24 x (3 - 2h) per second, shrink at 4 x (3 - 2h).
    struct Case
    {
        float life;
        float swell, shrink;
    };
    for (const Case& c : {Case{100.0f, 2.5f / 24.0f, 2.5f / 4.0f}, Case{10.0f, 2.5f / 24.0f / 2.8f, 2.5f / 4.0f / 2.8f}})
    {
        SCOPED_TRACE(c.life);
        owner.structure->reset();
        hull->setLife(c.life);
        float seconds = 0.0f;
        while (hull->getCorePulse() >= 0.0f && seconds < 5.0f)
        {
            owner.structure->updateVisuals();
            seconds += clock->renderStepSeconds;
        }
        EXPECT_NEAR(seconds, c.swell, 0.011f);
        EXPECT_NEAR(hull->getCore()->getLocalScale().x, 0.9f, 1e-4f);
        EXPECT_FLOAT_EQ(hull->getCore()->getAlpha(), 1.0f);
        seconds = 0.0f;
        while (hull->getCorePulse() < 0.0f && seconds < 5.0f)
        {
            owner.structure->updateVisuals();
            seconds += clock->renderStepSeconds;
        }
        EXPECT_NEAR(seconds, c.shrink, 0.011f);
    }
    // Without a maximum life the beat keeps its rest pace (no division by zero).
    hull->setMaximumLife(0.0f);
    hull->setLife(5.0f);
    owner.structure->updateVisuals();
    EXPECT_TRUE(std::isfinite(hull->getCorePulse()));
    EXPECT_TRUE(std::isfinite(hull->getCore()->getLocalScale().x));
    // No frames outside render steps.
    clock->renderStep = false;
    const float pulse = hull->getCorePulse();
    owner.structure->updateVisuals();
    EXPECT_EQ(hull->getCorePulse(), pulse);
    clock->renderStep = true;
    // A core-less vital hull still takes the lock-on mark; life 0 takes it away while active.
    EXPECT_EQ(empty->getCore(), nullptr);
    EXPECT_EQ(empty->getQueryFlags(), 4u);
    empty->setLife(0.0f);
    EXPECT_TRUE(empty->isCoreActive());
    EXPECT_EQ(empty->getQueryFlags(), 2u);
    empty->deactivateCore();
    empty->activateCore();
    EXPECT_EQ(empty->getQueryFlags(), 2u);
    // A dead hull that is no longer visible ignores alpha; its core fades out at once.
    empty->setAlpha(0.0f);
    empty->setAlpha(1.0f);
    EXPECT_FLOAT_EQ(empty->getAlpha(), 0.0f);
    hull->deactivateCore();
    owner.structure->updateVisuals();
    EXPECT_FLOAT_EQ(hull->getCore()->getAlpha(), 0.0f);
}

TEST_F(Structures, MobileObjectsBlinkAndTurnAndAnUnknownTypeStopsAtOnce)
{
    const std::string mobiles = "<MobileObjects Number=\"1\" MobilityType=\"5\"><MobileObject ModelFileName=\"\" "
                                "LocalPositionX=\"0\" LocalPositionY=\"1\" LocalPositionZ=\"0\"/></MobileObjects>";
    HullPlan plan = at(0);
    plan.extra = mobiles;
    StructureOwner& owner = build(structureText({plan}));
    Hull* hull = owner.structure->getMainHull();
    EXPECT_FLOAT_EQ(hull->getMobilityBlend(), 0.0f);
    owner.structure->updateVisuals();
    EXPECT_FLOAT_EQ(hull->getMobilityBlend(), 1.0f);
    EXPECT_TRUE(hull->getMobileObjects()[0]->getNodeOrientation().equals(Ogre::Quaternion::IDENTITY, Ogre::Radian(0)));
    // A machinery hull that dies stops its animation.
    plan.extra = "<MobileObjects Number=\"1\" MobilityType=\"9\"><MobileObject ModelFileName=\"\"/></MobileObjects>";
    StructureOwner& machine = build(structureText({plan}));
    Hull* gears = machine.structure->getMainHull();
    machine.structure->updateVisuals();
    EXPECT_FLOAT_EQ(gears->getMobilityBlend(), 0.0f);
    EXPECT_FALSE(gears->getMobileObjects()[0]->getNodeOrientation().equals(Ogre::Quaternion::IDENTITY, Ogre::Radian(1e-4f)));
    gears->setLife(0.0f);
    machine.structure->updateVisuals();
    EXPECT_FLOAT_EQ(gears->getMobilityBlend(), 1.0f);

    // Blinking eyes close in 0.11 s and reopen over 0.6 s, then wait.
    plan.extra = "<MobileObjects Number=\"1\" MobilityType=\"7\"><MobileObject ModelFileName=\"\"/></MobileObjects>";
    StructureOwner& eyes = build(structureText({plan}));
    Hull* face = eyes.structure->getMainHull();
    const uint32_t start = clock->gameMs;
    struct Case
    {
        uint32_t ms;
        float y;
    };
    for (const Case& c : {Case{0, 1.0f}, Case{56, 0.55f}, Case{113, 0.1f}, Case{413, 0.55f}, Case{713, 1.0f}})
    {
        clock->gameMs = start + c.ms;
        eyes.structure->updateVisuals();
        EXPECT_NEAR(face->getMobileObjects()[0]->getLocalScale().y, c.y, 0.01f) << c.ms;
        EXPECT_FLOAT_EQ(face->getMobileObjects()[0]->getLocalScale().x, 1.0f);
    }
    EXPECT_FLOAT_EQ(face->getMobilityBlend(), 0.95f);
}

TEST_F(Structures, RopesKeepTheTrailColourStoredAtResetThroughAFlash)
{
    const std::string rope = "<LinkRopeData " + vector("PositionFirst", Ogre::Vector3(0, -1, 0)) + " " +
                             vector("PositionSecond", Ogre::Vector3(0, -4, 0)) + " RopeElements=\"4\" RopeMass=\"2\"/>";
    StructureOwner& owner = build(structureText({at(0), at(0, -5)}, {linkText(1, 0, 1, 1, "", rope)}));
    const auto* link = static_cast<LinkRope*>(owner.structure->getLinkSet()->getLinks().at(0));
    ASSERT_NE(link->getRope(), nullptr);
    // The element's reset gives its owner's colour, to be kept; a flash blends from it and back.
    const Ogre::ColourValue ownerColour(0.2f, 0.6f, 1.0f, 1.0f);
    owner.structure->setTrailColour(ownerColour, true);
    owner.structure->setMaterialColour(0.5f, 1.0f, 1.0f, 1.0f, nullptr, false, false);
    EXPECT_EQ(link->getRope()->getColour(), ownerColour + (Ogre::ColourValue::White - ownerColour) * 0.5f);
    owner.structure->setMaterialColour(0.0f, 1.0f, 1.0f, 1.0f, nullptr, false, false);
    EXPECT_EQ(link->getRope()->getColour(), ownerColour);
    // A colour given without store shows until the next flash only.
    owner.structure->setTrailColour(Ogre::ColourValue::Red, false);
    EXPECT_EQ(link->getRope()->getColour(), Ogre::ColourValue::Red);
    owner.structure->setMaterialColour(0.0f, 1.0f, 1.0f, 1.0f, nullptr, false, false);
    EXPECT_EQ(link->getRope()->getColour(), ownerColour);
}

TEST_F(Structures, MobileObjectsAndMarkersShowTheHullsFadeAndTintAndItsScaleOnce)
{
    // Eyes (blinking mobile objects) and one marker on a hull of scale 1.5.
    HullPlan plan = at(0);
    plan.scale = 1.5f;
    plan.extra = "<MarkersSets Number=\"1\"><MarkersSet><Markers Number=\"1\"><MarkerData "
                 "ModelFileName=\"SceneTestSquare.mesh\"/></Markers></MarkersSet></MarkersSets>"
                 "<MobileObjects Number=\"2\" MobilityType=\"7\"><MobileObject ModelFileName=\"SceneTestSquare.mesh\" "
                 "LocalPositionX=\"1\" LocalPositionY=\"0\" LocalPositionZ=\"0\"/><MobileObject "
                 "ModelFileName=\"SceneTestSquare.mesh\" LocalPositionX=\"-1\" LocalPositionY=\"0\" "
                 "LocalPositionZ=\"0\"/></MobileObjects>";
    StructureOwner& owner = build(structureText({plan}));
    Hull* hull = owner.structure->getMainHull();
    ASSERT_EQ(hull->getMobileObjects().size(), 2u);
    ASSERT_EQ(hull->getMarkers().size(), 1u);
    ModelObject* marker = hull->getMarkers()[0]->getMarkers().at(0);
    hull->getMarkers()[0]->setAllMarkers(MarkerProgram::stateOn);

    // The hull shown at 0.5 shows its eyes and its lit marker at 0.5, in the scene graph.
    owner.structure->setAlpha(0.5f);
    for (ModelObject* shown : {hull->getMobileObjects()[0], hull->getMobileObjects()[1], marker})
    {
        ASSERT_NE(shown->getMaterialSet(), nullptr);
        EXPECT_FLOAT_EQ(firstPass(shown)->getDiffuse().a, 0.5f);
        EXPECT_NE(shown->getNode()->getParent(), nullptr);
    }
    // A tint of the hull reaches them; a fade to 0 takes them out of the scene with it.
    owner.structure->setMaterialColour(1.0f, 0.0f, 1.0f, 0.0f, nullptr, false, false);
    for (ModelObject* tinted : {hull->getMobileObjects()[0], marker})
        EXPECT_FLOAT_EQ(firstPass(tinted)->getDiffuse().g, 1.0f);
    owner.structure->setAlpha(0.0f);
    EXPECT_EQ(hull->getMobileObjects()[0]->getNode()->getParent(), nullptr);
    EXPECT_FLOAT_EQ(firstPass(marker)->getDiffuse().a, 0.0f);

    // A blink squashes and restores the eyes at the hull's scale: 1.5 on screen, not 1.5 x 1.5.
    ModelObject* eye = hull->getMobileObjects()[0];
    const auto drawnScale = [&] { return eye->getNode()->getScale() * hull->getNode()->getScale(); };
    EXPECT_TRUE(drawnScale().positionEquals(Ogre::Vector3(1.5f), 1e-4f));
    const uint32_t start = clock->gameMs;
    for (uint32_t ms : {56u, 113u, 413u, 713u})
    {
        clock->gameMs = start + ms;
        owner.structure->updateVisuals();
        EXPECT_NEAR(drawnScale().x, 1.5f, 1e-4f) << ms;
    }
    EXPECT_TRUE(drawnScale().positionEquals(Ogre::Vector3(1.5f), 1e-4f));
    owner.structure->reset();
    EXPECT_TRUE(drawnScale().positionEquals(Ogre::Vector3(1.5f), 1e-4f));
}

TEST_F(Structures, MovableLinksMoveTheirHullEachStepAndStayAttached)
{
    const std::string swing = "<LinkMovableData LinkMovementType=\"0\" LinkMovementFunctionType=\"0\" "
                              "LinkMovementControlState=\"0\" MovementDistancePositive=\"90\" "
                              "MovementDistanceNegative=\"-90\" MovementSpeed=\"45\" MovementAxisX=\"0\" "
                              "MovementAxisY=\"1\" MovementAxisZ=\"0\"/>";
    const std::string slide = "<LinkMovableData LinkMovementType=\"1\" LinkMovementControlState=\"1\" "
                              "MovementDistancePositive=\"2\" MovementDistanceNegative=\"0\" MovementSpeed=\"1\" "
                              "MovementAxisX=\"1\" MovementAxisY=\"0\" MovementAxisZ=\"0\"/>";
    const std::string pulse = "<LinkMovableData LinkMovementType=\"2\" LinkMovementFunctionType=\"1\" "
                              "LinkMovementControlState=\"0\" MovementDistancePositive=\"0.5\" "
                              "MovementDistanceNegative=\"-0.5\" MovementSpeed=\"1\" MovementAxisX=\"0\" "
                              "MovementAxisY=\"1\" MovementAxisZ=\"0\"/>";
    HullPlan big = at(0, -3);
    big.scale = 2.0f;
    HullPlan main = at(0);
    main.scale = 1.5f; // the hulls' scales relative to it are not their own
    StructureOwner& owner = build(structureText({main, at(2), at(0, 3), big}, {linkText(3, 0, 1, 1, "", swing),
                                                                             linkText(3, 0, 2, 1, "", slide),
                                                                             linkText(3, 0, 3, 1, "", pulse)}));
    Structure& structure = *owner.structure;
    Hull* arm = structure.getHull(1);
    Hull* slider = structure.getHull(2);
    Hull* pulsing = structure.getHull(3);
    // Movable links do not add mass.
    EXPECT_FLOAT_EQ(structure.getMainHull()->getMass(), 1.5f * 1.5f * 1.5f);
    // The pulse stretches y only, by the hull's own scale: at its upper limit after 0.5 s.
    for (int step = 0; step < 50; ++step)
        structure.update();
    EXPECT_TRUE(pulsing->getWorldScale().positionEquals(Ogre::Vector3(2.0f, 2.5f, 2.0f), 0.01f))
        << pulsing->getWorldScale();
    // 2 s: the arm from the rest pose out to +90 degrees about y.
    for (int step = 50; step < 200; ++step)
        structure.update();
    EXPECT_EQ(arm->getParent(), structure.getMainHull());
    EXPECT_NEAR(arm->getWorldOrientation().getYaw().valueDegrees(), 90.0f, 0.5f);
    // The counted slide waits for iterations; given one swing it goes out to 2 and stops there.
    EXPECT_TRUE(slider->getWorldPosition().positionEquals(Ogre::Vector3(0, 3, 0), 1e-3f));
    EXPECT_FALSE(structure.anyPositiveIterations());
    structure.setIterations(1, 0, 1);
    EXPECT_TRUE(structure.linkHasPositiveIterations(1));
    for (int step = 0; step < 300; ++step)
        structure.update();
    EXPECT_NEAR(slider->getWorldPosition().x, 2.0f, 0.02f); // from the rest pose at the lower limit
    EXPECT_FALSE(structure.hasIterationsLeft(1, 0));
    // An invisible structure does not move.
    structure.setAlpha(0.0f);
    const Ogre::Quaternion before = arm->getWorldOrientation();
    structure.update();
    EXPECT_TRUE(arm->getWorldOrientation().equals(before, Ogre::Radian(1e-5f)));
}

TEST_F(Structures, AHullNamedSecondByTwoLinksHangsFromTheFirstOnly)
{
    // Hull 2 is the second hull of a rigid link from hull 0, of another from hull 1 and of a
    // movable one from hull 1: it hangs from hull 0 alone, the other two say so in the log and
    // never move it, and breaking and deleting the structure frees its shape once.
    const std::string swing = "<LinkMovableData LinkMovementType=\"0\" LinkMovementFunctionType=\"0\" "
                              "LinkMovementControlState=\"0\" MovementDistancePositive=\"90\" "
                              "MovementDistanceNegative=\"-90\" MovementSpeed=\"45\" MovementAxisX=\"0\" "
                              "MovementAxisY=\"1\" MovementAxisZ=\"0\"/>";
    CapturedLog log;
    {
        StructureOwner& owner = build(structureText(
            {at(0), at(2), at(4)}, {linkText(0, 0, 2), linkText(0, 1, 2), linkText(3, 1, 2, 1, "", swing)}));
        Structure& structure = *owner.structure;
        Hull* shared = structure.getHull(2);
        EXPECT_EQ(shared->getParent(), structure.getMainHull());
        EXPECT_FLOAT_EQ(structure.getMainHull()->getMass(), 2.0f);
        EXPECT_FLOAT_EQ(structure.getHull(1)->getMass(), 1.0f);
        const Ogre::Vector3 place = shared->getWorldPosition();
        for (int step = 0; step < 100; ++step)
            structure.update();
        EXPECT_EQ(shared->getParent(), structure.getMainHull());
        EXPECT_TRUE(shared->getWorldPosition().positionEquals(place, 1e-3f)) << shared->getWorldPosition();
        structure.disconnectLinks(false);
        EXPECT_EQ(shared->getParent(), nullptr);
        EXPECT_FLOAT_EQ(structure.getMainHull()->getMass(), 1.0f);
        structure.reset();
        EXPECT_EQ(shared->getParent(), structure.getMainHull());
        owners.clear();
    }
    EXPECT_GE(log.count("to hull 2: hull 2 already hangs from another hull by a link; it joins nothing"), 2) << log.text();
}

TEST_F(Structures, WriterReadsBack)
{
    HullPlan vitalHull = vital(3, 2);
    const std::string rope = "<LinkRopeData " + vector("PositionFirst", Ogre::Vector3(0, -1, 0)) + " " +
                             vector("PositionSecond", Ogre::Vector3(0, -2, 0)) + " RopeElements=\"3\" RopeMass=\"2\"/>";
    StructureOwner& owner = build(structureText({at(0), vitalHull, at(0, 2)},
                                                {linkText(1, 1, 2, 1, "EffectsMaskKill=\"101\"", rope),
                                                 linkText(2, 0, 2, 0), linkText(0, 0, 1, 1)}));
    XmlElement root("ROOT");
    owner.structure->save(&root);
    XmlElement* written = root.firstChildElement("HULL");
    ASSERT_NE(written, nullptr);
    ASSERT_NE(written->firstChildElement("LINKS"), nullptr);
    XmlDocument copy;
    copy.linkEndChild(root.clone());
    StructureOwner& again = build("<ROOT/>", false);
    again.structure = std::make_unique<Structure>(&again, copy.firstChildElement("ROOT"));
    Structure& read = *again.structure;
    ASSERT_EQ(read.getHullCount(), 3);
    EXPECT_EQ(read.getHull(1)->asVitalHull()->getVitalLayer(), 2);
    EXPECT_EQ(read.getHull(1)->asVitalHull()->getCoreModelFileName(), "SceneTestSquare.mesh");
    EXPECT_TRUE(read.getHull(2)->getInitialPosition().positionEquals(Ogre::Vector3(0, 2, 0)));
    const std::vector<Link*>& links = read.getLinkSet()->getLinksByIndex();
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(order(links), order(owner.structure->getLinkSet()->getLinks()));
    EXPECT_EQ(links[2]->getLinkType(), Link::ropeType);
    EXPECT_EQ(links[2]->getEffectsMaskDestroy(), 0b101u);
    EXPECT_TRUE(static_cast<LinkRope*>(links[2])->getPositionSecond().positionEquals(Ogre::Vector3(0, -2, 0)));
}
}
