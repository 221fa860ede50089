// The element on a fake clock: effect masks, materialising, fades, the scale animation, expiry,
// hits on its hulls and the attachment graph.

#include "Internal/Game/World/ElementTestSupport.h"

#include "GameEngine/Physics/Component.h"


namespace
{
class ElementStateTest : public WorldTest
{
};

std::string bits(std::initializer_list<int> set, size_t length = 32)
{
    std::string text(length, '0');
    for (int bit : set)
        text[length - 1 - static_cast<size_t>(bit)] = '1';
    return text;
}
}

// Parsing, printing and dispatch of masks as one table: which of the element's own effects run
// and how many requests each manager gets (each with the whole mask).
TEST_F(ElementStateTest, EffectsMaskParsingPrintingAndDispatch)
{
    struct Case
    {
        std::string text;
        uint32_t mask;
        bool vanishes;
        bool pops;
        size_t affectorCalls;
        size_t debrisCalls;
    };
    const Case cases[] = {
        {bits({0, 2}), 5u, true, false, 1, 0},
        {"1" + bits({}, 28) + "x11", 3u, true, false, 0, 0},         // stops at the letter
        {"1" + bits({1}), 2u, false, true, 0, 0},                    // 33 characters: the last 32
        {bits({31}), 0x80000000u, false, false, 0, 1},               // bit 31 kept
        {bits({5, 12}), (1u << 5) | (1u << 12), false, false, 1, 0}, // the manager spawns nothing
        {bits({25, 31}), (1u << 25) | (1u << 31), false, false, 0, 1},
        {bits({1, 3, 20}), 2u | 8u | (1u << 20), false, true, 1, 1},
        {"", 0u, false, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseEffectsMask(c.text), c.mask);
        EXPECT_EQ(effectsMaskToString(c.mask).size(), 32u);
        EXPECT_EQ(parseEffectsMask(effectsMaskToString(c.mask)), c.mask);
        TestElement element;
        affectors.requests.clear();
        debris.requests.clear();
        element.spawnEffects(c.mask, 1.5f);
        EXPECT_EQ(element.getAlphaValue() == 0.0f, c.vanishes);
        EXPECT_EQ(element.pops, c.pops ? 1 : 0);
        ASSERT_EQ(affectors.requests.size(), c.affectorCalls);
        ASSERT_EQ(debris.requests.size(), c.debrisCalls);
        for (const Request& request : affectors.requests)
            EXPECT_EQ(request.mask, c.mask);
        for (const Request& request : debris.requests)
        {
            EXPECT_EQ(request.mask, c.mask);
            EXPECT_FLOAT_EQ(request.multiplier, 1.5f);
            EXPECT_EQ(request.element, &element);
            EXPECT_EQ(request.follow, element.getMainHull());
        }
    }
    EXPECT_EQ(effectsMaskToString(0x80000001u), "10000000000000000000000000000001");
}

// Hidden and without contact response until two physics steps have passed (passes without a
// physics step do not count), then solid and fading in over one second of game time.
TEST_F(ElementStateTest, MaterialiseTurnsSolidAfterTwoPhysicsStepsAndFadesIn)
{
    TestElement element;
    EXPECT_FLOAT_EQ(element.getBodyAlpha(), 1.0f);
    element.materialise(Ogre::Vector3(10.0f, 0.0f, 0.0f), Ogre::Quaternion::IDENTITY);
    EXPECT_TRUE(element.isMaterialising());
    EXPECT_FALSE(element.hasContactResponse());
    EXPECT_FALSE(element.isSimulationDisabled());
    EXPECT_FLOAT_EQ(element.getBodyAlpha(), 0.0f);
    Ogre::Vector3 position;
    EXPECT_EQ(element.getPosition(position), Ogre::Vector3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(element.getHull(1)->getWorldPosition(), Ogre::Vector3(14.0f, 0.0f, 0.0f));

    for (int pass = 0; pass < 5; ++pass)
    {
        advance(10, false);
        element.update();
        element.updateVisuals();
    }
    passes(element, 1);
    EXPECT_TRUE(element.isMaterialising());
    passes(element, 1);
    EXPECT_FALSE(element.isMaterialising());
    EXPECT_TRUE(element.hasSettled());
    EXPECT_TRUE(element.hasContactResponse());
    passes(element, 50);
    EXPECT_NEAR(element.getBodyAlpha(), 0.5f, 0.011f);
    passes(element, 51);
    EXPECT_FLOAT_EQ(element.getBodyAlpha(), 1.0f);
}

// Alpha reaches the body only on render steps; an alpha changed on the body is adopted and ends
// the running fade.
TEST_F(ElementStateTest, FadesApplyOnRenderStepsAndAdoptTheBodysAlpha)
{
    TestElement element;
    clock->renderStep = false;
    element.setAlpha(0.25f);
    EXPECT_FLOAT_EQ(element.getBodyAlpha(), 1.0f);
    clock->renderStep = true;
    element.updateVisuals();
    EXPECT_FLOAT_EQ(element.getBodyAlpha(), 0.25f);

    element.fadeAlpha(0.25f, 0.75f, 1.0f);
    passes(element, 50);
    EXPECT_NEAR(element.getBodyAlpha(), 0.5f, 0.001f);
    element.getMainHull()->setAlpha(0.1f);
    passes(element, 60);
    EXPECT_FLOAT_EQ(element.getBodyAlpha(), 0.1f);
    EXPECT_FLOAT_EQ(element.getHull(1)->getAlpha(), 0.1f);

    // A fade to the shown value ends at once.
    element.fadeAlpha(0.3f, 0.1f, 2.0f);
    passes(element, 1);
    EXPECT_FLOAT_EQ(element.getBodyAlpha(), 0.1f);
}

// Scale reaches the body only on logic steps; the animation's time leaves out the current logic
// step's length; equal ends or no time behave as setting the scale.
TEST_F(ElementStateTest, ScaleAnimationOnLogicSteps)
{
    TestElement element;
    clock->logicStep = false;
    element.setScale(Ogre::Vector3(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(element.getScale(), Ogre::Vector3::UNIT_SCALE);
    clock->logicStep = true;
    element.update();
    EXPECT_EQ(element.getScale(), Ogre::Vector3(2.0f, 2.0f, 2.0f));
    // The structure scales about the main hull.
    EXPECT_EQ(element.getHull(1)->getWorldPosition(), Ogre::Vector3(8.0f, 0.0f, 0.0f));

    element.scaleFromTo(Ogre::Vector3(1.0f, 1.0f, 1.0f), Ogre::Vector3(3.0f, 3.0f, 3.0f), 1.0f);
    EXPECT_EQ(element.getScale(), Ogre::Vector3::UNIT_SCALE);
    advance(510);
    element.update();
    EXPECT_NEAR(element.getScale().x, 2.0f, 0.0001f);
    advance(600);
    element.update();
    EXPECT_EQ(element.getScale(), Ogre::Vector3(3.0f, 3.0f, 3.0f));

    element.scaleFromTo(Ogre::Vector3(1.0f, 1.0f, 1.0f), Ogre::Vector3(1.0f, 1.0f, 1.0f), 5.0f);
    EXPECT_EQ(element.getScale(), Ogre::Vector3::UNIT_SCALE);
}

// Expiry with a living main hull plays both masks together, once, with the larger multiplier; a
// negative time removes a pending expiry.
TEST_F(ElementStateTest, ExpiryAndDestroyAfterPlayTheirEffectsOnce)
{
    TestElement element;
    element.setExpiry(1.0f);
    element.setExpiry(-1.0f);
    passes(element, 200);
    EXPECT_TRUE(element.isAlive());

    element.setExpiry(0.0f);
    passes(element, 1);
    EXPECT_FALSE(element.isAlive());
    ASSERT_EQ(affectors.requests.size(), 1u);
    EXPECT_EQ(affectors.requests[0].mask, 5u | (1u << 20));
    EXPECT_FLOAT_EQ(affectors.requests[0].multiplier, 3.0f);
    ASSERT_EQ(debris.requests.size(), 1u);
    EXPECT_TRUE(element.isDead());

    // A destroyed element that expires again plays nothing.
    element.setExpiry(0.0f);
    passes(element, 2);
    element.destroyAfter(0.0f);
    EXPECT_EQ(affectors.requests.size(), 2u); // destroyAfter(0) always plays; the expiry did not
    EXPECT_EQ(debris.requests.size(), 2u);

    TestElement second;
    second.destroyAfter(0.0f);
    passes(second, 100);
    EXPECT_EQ(affectors.requests.size(), 3u);
    EXPECT_TRUE(second.isDead());
    EXPECT_TRUE(second.isFinished());
}

// Damage goes to the main hull; emptying it starts the destruction delay once, after which the
// destroy mask plays and the element is destroyed. Kills are reported only for a source whose
// owner is human; a source without owner reports none.
TEST_F(ElementStateTest, HitsUntilDeathWithTheDestructionDelay)
{
    TestPlayer human(0, 0, 0);
    TestPlayer computer(1, 1, 1);
    struct Case
    {
        Player* sourceOwner;
        int killReports;
    };
    for (const Case& c : {Case{&human, 1}, Case{&computer, 0}, Case{nullptr, 0}})
    {
        affectors.requests.clear();
        debris.requests.clear();
        TestElement source(fixture("ElementTwoHulls.xml"), c.sourceOwner);
        TestElement target;
        const Ogre::ColourValue red(1.0f, 0.0f, 0.0f, 1.0f);
        EXPECT_FLOAT_EQ(target.applyHit(&source, 60.0f, nullptr, &red, 0), 60.0f);
        EXPECT_FLOAT_EQ(target.getLife(), 40.0f);
        Ogre::ColourValue colour;
        EXPECT_GT(target.getColour(colour).r, 0.0f);
        EXPECT_FLOAT_EQ(target.applyHit(&source, 60.0f, nullptr, &red, 0), 40.0f);
        EXPECT_TRUE(target.isDying());
        EXPECT_EQ(affectors.requests.size(), 1u); // the kill mask, once
        EXPECT_FLOAT_EQ(target.applyHit(&source, 60.0f, nullptr, &red, 0), 0.0f);
        EXPECT_EQ(target.killReports, c.killReports);
        passes(target, 49);
        EXPECT_TRUE(target.isDying());
        passes(target, 2);
        EXPECT_TRUE(target.isDead());
        EXPECT_EQ(debris.requests.size(), 1u); // the destroy mask
        EXPECT_EQ(affectors.requests.size(), 1u);
    }
}

TEST_F(ElementStateTest, HitRulesForProjectilesDeadMainHullsAndChildHulls)
{
    TestPlayer blue(0, 7, 0);
    TestPlayer alsoBlue(1, 7, 0);
    TestPlayer green(2, 8, 0);
    TestElement projectile(fixture("ElementTwoHulls.xml"), &blue);
    projectile.projectile = true;
    TestElement friendly(fixture("ElementTwoHulls.xml"), &alsoBlue);
    TestElement enemy(fixture("ElementTwoHulls.xml"), &green);
    EXPECT_FLOAT_EQ(projectile.applyHit(&friendly, 10.0f, nullptr, nullptr, 0), 0.0f);
    EXPECT_FLOAT_EQ(projectile.applyHit(&enemy, 10.0f, nullptr, nullptr, 0), 10.0f);

    // A hit on an attached child's hull is the child's.
    TestElement parent;
    TestElement child;
    parent.attach(&child, false, false, false, nullptr, child.getHull(1));
    EXPECT_FLOAT_EQ(parent.applyHit(&enemy, 30.0f, child.getHull(1)->getShape(), nullptr, 0), 30.0f);
    EXPECT_FLOAT_EQ(parent.getLife(), 100.0f);
    EXPECT_FLOAT_EQ(child.getLife(), 70.0f);

    // A dead main hull takes no hits, whatever the other hulls' life.
    parent.detachChild(&child);
    parent.setLife(0.0f);
    EXPECT_FLOAT_EQ(parent.applyHit(&enemy, 30.0f, parent.getHull(1)->getShape(), nullptr, 0), 0.0f);
    EXPECT_FLOAT_EQ(parent.getHull(1)->getLife(), 100.0f);
}

// Attaching at the hull by which an element hangs hands the child up; attaching a member of a
// group climbs to its root; an affector child becomes the parent.
TEST_F(ElementStateTest, AttachHandsUpClimbsToTheRootAndSwapsAffectors)
{
    TestElement top;
    TestElement middle;
    TestElement low;
    top.attach(&middle, false, false, false, nullptr, nullptr);
    middle.attach(&low, false, false, false, nullptr, nullptr);
    ASSERT_EQ(top.getChildren().size(), 2u);
    EXPECT_EQ(top.getChildren()[1].child, &low);
    EXPECT_EQ(top.getChildren()[1].parentHull, top.getMainHull());
    EXPECT_TRUE(middle.getChildren().empty());
    EXPECT_EQ(low.getOwners(), std::vector<Element*>{&top});
    EXPECT_EQ(low.getRootOwner(), &top);
    EXPECT_EQ(low.attachedCalls, 1);

    // middle hangs from top at its main hull: attaching it elsewhere takes top along.
    TestElement other;
    other.attach(&middle, false, false, false, other.getHull(1), middle.getMainHull());
    ASSERT_EQ(other.getChildren().size(), 1u);
    EXPECT_EQ(other.getChildren()[0].child, &top);
    EXPECT_EQ(other.getChildren()[0].childHull, top.getMainHull());

    TestElement affector;
    affector.affector = true;
    TestElement carrier;
    carrier.attach(&affector, false, false, false, nullptr, nullptr);
    EXPECT_FALSE(carrier.hasChildren());
    EXPECT_EQ(carrier.getOwners(), std::vector<Element*>{&affector});

    // Detaching removes every record of a child and swaps the last record into the gap.
    top.detachChild(&middle);
    ASSERT_EQ(top.getChildren().size(), 1u);
    EXPECT_EQ(top.getChildren()[0].child, &low);
    EXPECT_FALSE(middle.isAttached());
    top.detachChild(&middle); // not attached: nothing changes
    EXPECT_EQ(top.getChildren().size(), 1u);
}

// The parent keeps its linear velocity; its angular velocity scales by its mass before over
// after the join.
TEST_F(ElementStateTest, AttachKeepsLinearVelocityAndScalesAngularByMass)
{
    TestElement parent;
    TestElement child;
    parent.setLinearVelocity(Ogre::Vector3(1.0f, 2.0f, 3.0f));
    parent.setAngularVelocity(Ogre::Vector3(0.0f, 1.0f, 0.0f));
    const float before = parent.getMass();
    parent.attach(&child, true, true, false, nullptr, nullptr);
    const float after = parent.getMass();
    ASSERT_GT(after, before);
    EXPECT_EQ(parent.getLinearVelocity(), Ogre::Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(parent.getAngularVelocity().y, before / after, 0.0001f);
}

// On a root, detachAll(true) destroys each direct child after its own delay; grandchildren are
// released but not destroyed.
TEST_F(ElementStateTest, DetachAllDestroysDirectChildrenOnly)
{
    TestElement root;
    TestElement child;
    TestElement grandchild;
    root.attach(&child, false, false, false, nullptr, nullptr);
    child.attach(&grandchild, false, false, false, child.getHull(1), nullptr);
    ASSERT_EQ(child.getChildren().size(), 1u);
    root.detachAll(true);
    EXPECT_FALSE(root.hasChildren());
    EXPECT_FALSE(child.isAttached());
    EXPECT_FALSE(child.hasChildren());
    EXPECT_FALSE(grandchild.isAttached());
    EXPECT_TRUE(child.isDying());
    EXPECT_FALSE(grandchild.isDying());
    EXPECT_TRUE(grandchild.isMainHullAlive());

    // From a member, detachAll climbs to the root and releases the whole group.
    root.attach(&child, false, false, false, nullptr, nullptr);
    root.attach(&grandchild, false, false, false, root.getHull(1), nullptr);
    grandchild.detachAll(false);
    EXPECT_FALSE(root.hasChildren());
    EXPECT_FALSE(child.isAttached());
}

// A reset element is black, whatever its colour before, and its trails take its owner's colour.
TEST_F(ElementStateTest, ResetPlacesAgainWithNeutralColour)
{
    TestPlayer player(0, 0, 0);
    TestElement element;
    element.setColour(Ogre::ColourValue(0.5f, 0.5f, 0.5f, 0.5f), true);
    element.destroyAfter(0.0f);
    const Ogre::Vector3 place(5.0f, 5.0f, 5.0f);
    element.reset(&player, &place, nullptr);
    Ogre::ColourValue colour;
    EXPECT_EQ(element.getColour(colour), Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(element.isAlive());
    EXPECT_FLOAT_EQ(element.getLife(), 100.0f);
    EXPECT_EQ(element.getOwner(), &player);
    Ogre::Vector3 position;
    EXPECT_EQ(element.getPosition(position), place);
}

// With vital hulls above layer 0 only a vital hull of the exposed layer takes damage; losing the
// last layer finishes the element after its destruction delay.
TEST_F(ElementStateTest, VitalLayersChooseTheDamagedHull)
{
    TestPlayer human(0, 0, 0);
    TestElement source(fixture("ElementTwoHulls.xml"), &human);
    TestElement boss(fixture("ElementVitalHulls.xml"));
    boss.reset(nullptr, nullptr, nullptr); // placed, as its manager does: the layers open
    ASSERT_TRUE(boss.hasVitalLayers());
    EXPECT_EQ(boss.getCurrentVitalLayer(), 2);
    EXPECT_FLOAT_EQ(boss.applyHit(&source, 30.0f, nullptr, nullptr, 0), 0.0f);
    EXPECT_FLOAT_EQ(boss.applyHit(&source, 30.0f, boss.getHull(2)->getShape(), nullptr, 0), 0.0f);
    EXPECT_FLOAT_EQ(boss.getMainHull()->getLife(), 100.0f);
    EXPECT_FLOAT_EQ(boss.applyHit(&source, 30.0f, boss.getHull(1)->getShape(), nullptr, 0), 30.0f);
    EXPECT_FLOAT_EQ(boss.getHull(1)->getLife(), 70.0f);
    boss.applyHit(&source, 100.0f, boss.getHull(1)->getShape(), nullptr, 0);
    EXPECT_EQ(boss.getCurrentVitalLayer(), 1);
    EXPECT_FLOAT_EQ(boss.applyHit(&source, 30.0f, boss.getHull(2)->getShape(), nullptr, 0), 30.0f);
    boss.applyHit(&source, 100.0f, boss.getHull(2)->getShape(), nullptr, 0);
    EXPECT_TRUE(boss.isDying());
    passes(boss, 51);
    EXPECT_TRUE(boss.isDead());
}
