// The AI movement: one step of the velocity on a body given by values (arrival, minimum speed,
// the sidestep around the player, full speed, pursuit), the intercept point and the pursuit
// factor, the kinds read from and written to "MOVEMENTAI", and braking units.

#include "Internal/Game/Units/UnitTestSupport.h"

#include "Game/Units/Modules/AIModuleMovementKinds.h"
#include "Game/Units/Modules/ModuleMovementAI.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "Support/TestPaths.h"

#include <cmath>
#include <memory>

namespace
{
using Move = AIModuleMovement::MoveInputs;

Move body(const Ogre::Vector3& point, const Ogre::Vector3& velocity)
{
    Move in;
    in.point = point;
    in.velocity = velocity;
    in.acceleration = 50.0f;
    in.maximumSpeed = 40.0f;
    in.seconds = 0.01f;
    return in;
}

// Steps of the velocity alone, the body moving by it.
Ogre::Vector3 fly(Move in, int steps)
{
    for (int step = 0; step < steps; ++step)
    {
        in.velocity = AIModuleMovement::computeVelocity(in);
        in.position += in.velocity * in.seconds;
    }
    return in.position;
}

TEST(AIModuleMovementStep, ArrivalSettlesOnThePointOrKeepsTheMinimumSpeed)
{
    Move at = body(Ogre::Vector3::ZERO, Ogre::Vector3::ZERO);
    EXPECT_EQ(AIModuleMovement::computeVelocity(at), Ogre::Vector3::ZERO);
    at.minimumSpeed = 5.0f;
    EXPECT_TRUE(AIModuleMovement::computeVelocity(at).positionEquals(Ogre::Vector3(0.0f, 0.0f, 5.0f)));

    // From rest 100 units away: the change per step is at most a x dt, and the body stops at the point.
    Move far = body(Ogre::Vector3(100.0f, 0.0f, 0.0f), Ogre::Vector3::ZERO);
    EXPECT_NEAR(AIModuleMovement::computeVelocity(far).length(), 0.5f, 1e-5f);
    const Ogre::Vector3 end = fly(far, 2000);
    EXPECT_NEAR(end.x, 100.0f, 0.5f);
    far.position = end;
    EXPECT_LT(AIModuleMovement::computeVelocity(far).length(), 1.0f);
}

TEST(AIModuleMovementStep, FullSpeedAndTheSpeedCap)
{
    Move in = body(Ogre::Vector3(1000.0f, 0.0f, 0.0f), Ogre::Vector3(40.0f, 0.0f, 0.0f));
    in.speedFactor = 0.5f;
    // Past the cap of f x vmax the velocity is cut back at once.
    EXPECT_NEAR(AIModuleMovement::computeVelocity(in).length(), 20.0f, 1e-4f);
    in.speedFactor = 1.0f;
    in.velocity = Ogre::Vector3::ZERO;
    in.point = Ogre::Vector3(0.5f, 0.0f, 0.0f);
    in.fullSpeed = true;
    Move slow = in;
    slow.fullSpeed = false;
    for (int step = 0; step < 20; ++step)
    {
        in.velocity = AIModuleMovement::computeVelocity(in);
        slow.velocity = AIModuleMovement::computeVelocity(slow);
    }
    // Asked for full speed the body keeps accelerating where the other slows to stop.
    EXPECT_NEAR(in.velocity.length(), 10.0f, 1e-3f);
    EXPECT_LT(slow.velocity.length(), in.velocity.length());
}

TEST(AIModuleMovementStep, FlyingAtThePlayerSidestepsUnlessThePlayerIsTheTarget)
{
    Move in = body(Ogre::Vector3(0.0f, 0.0f, 200.0f), Ogre::Vector3(0.0f, 0.0f, 40.0f));
    in.avoidPlayer = true;
    in.playerPosition = Ogre::Vector3(0.0f, 2.0f, 50.0f);
    in.playerVelocity = Ogre::Vector3(10.0f, 0.0f, 0.0f);
    const Ogre::Vector3 change = AIModuleMovement::computeVelocity(in) - in.velocity;
    // Towards D x M = (0, 0, 200) x (10, 0, 0): +Y, at the full change of a x dt.
    EXPECT_NEAR(change.length(), 0.5f, 1e-4f);
    EXPECT_GT(change.y, 0.0f);
    // A resting player's facing stands in for its motion.
    in.playerVelocity = Ogre::Vector3::ZERO;
    in.playerFacing = Ogre::Vector3::UNIT_X;
    EXPECT_GT((AIModuleMovement::computeVelocity(in) - in.velocity).y, 0.0f);

    struct Case
    {
        const char* what;
        Ogre::Vector3 player;
        Ogre::Vector3 velocity;
        bool avoid;
    };
    for (const Case& c : {Case{"player is the target", Ogre::Vector3(0.0f, 2.0f, 50.0f), in.velocity, false},
                          Case{"player beyond the point", Ogre::Vector3(0.0f, 0.0f, 300.0f), in.velocity, true},
                          Case{"player off to the side", Ogre::Vector3(60.0f, 0.0f, 50.0f), in.velocity, true},
                          Case{"too slow", Ogre::Vector3(0.0f, 2.0f, 50.0f), Ogre::Vector3(0.0f, 0.0f, 1.0f), true}})
    {
        Move other = in;
        other.avoidPlayer = c.avoid;
        other.playerPosition = c.player;
        other.velocity = c.velocity;
        const Ogre::Vector3 next = AIModuleMovement::computeVelocity(other);
        EXPECT_NEAR(next.y, 0.0f, 1e-5f) << c.what;
    }
}

TEST(AIModuleMovementStep, PursuitFactorAndIntercept)
{
    struct Case
    {
        float degrees, factor;
    };
    for (const Case& c : {Case{0.0f, 1.0f}, Case{9.9f, 1.0f}, Case{50.0f, 1.0f - 40.0f / 80.0f}, Case{89.0f, 0.1f},
                          Case{90.0f, 0.1f}, Case{180.0f, 0.1f}})
        EXPECT_NEAR(AIModuleMovement::pursuitFactor(c.degrees * 0.017453292f), c.factor, 1e-3f) << c.degrees;

    const Ogre::Vector3 target(0.0f, 0.0f, 100.0f);
    const Ogre::Vector3 drift(10.0f, 0.0f, 0.0f);
    EXPECT_EQ(AIModuleMovement::computeIntercept(target, drift, Ogre::Vector3::ZERO, Ogre::Vector3::ZERO, 50.0f,
                                                 40.0f, true),
              target);
    EXPECT_EQ(AIModuleMovement::computeIntercept(target, Ogre::Vector3::ZERO, Ogre::Vector3::ZERO,
                                                 Ogre::Vector3::ZERO, 50.0f, 40.0f, false),
              target);
    // A moving target is led along its motion, by the time the unit needs to get there.
    const Ogre::Vector3 lead = AIModuleMovement::computeIntercept(target, drift, Ogre::Vector3::ZERO,
                                                                  Ogre::Vector3::ZERO, 50.0f, 40.0f, false);
    EXPECT_GT(lead.x, 10.0f * 2.5f - 0.01f);
    EXPECT_LT(lead.x, 10.0f * 15.0f);
    EXPECT_FLOAT_EQ(lead.z, 100.0f);
}

// The behaviour read from a "MOVEMENTAI" text, on a module without owner.
std::unique_ptr<ModuleMovementAI> readMovement(const std::string& text, XmlDocument& document)
{
    const std::string path = temporaryPath("AIModuleMovementTest.xml").string();
    std::ofstream(path) << "<?xml version=\"1.0\" ?>\n<COMPOUND>" << text << "</COMPOUND>\n";
    XmlElement* root = XmlFile::loadRoot(&document, path, nullptr);
    std::filesystem::remove(path);
    return std::make_unique<ModuleMovementAI>(nullptr, root);
}

TEST(AIModuleMovementKinds, EveryKindReadsBackWhatItWrites)
{
    for (int kind = 0; kind <= 6; ++kind)
    {
        const char* angular = kind == 6 ? "AIModuleMovementOrientedData" : "AIModuleMovementDirectWithOrientationData";
        const std::string text =
            "<MOVEMENTAI AIModuleMovementType=\"" + std::to_string(kind) +
            "\"><AIModuleMovementDirectData Acceleration=\"12.5\" MinimumSpeed=\"2\" MaximumSpeed=\"30\" "
            "ReachDestinationAtFullLinearSpeed=\"1\" /><" +
            angular + " AccelerationAngular=\"3.5\" MaximumSpeedAngular=\"1.5\" ReachDestinationAtFullAngularSpeed=\"1\" /></MOVEMENTAI>";
        XmlDocument first;
        auto module = readMovement(text, first);
        AIModuleMovement* behaviour = module->getAIBehaviour();
        ASSERT_NE(behaviour, nullptr) << kind;
        EXPECT_EQ(behaviour->getKind(), kind);
        const bool turns = kind == 1 || kind >= 3;
        EXPECT_FLOAT_EQ(behaviour->getAcceleration(), 12.5f) << kind;
        EXPECT_FLOAT_EQ(behaviour->getMaximumSpeedAngular(), turns ? 1.5f : 0.0f) << kind;
        EXPECT_EQ(behaviour->reachesAtFullAngularSpeed(), turns) << kind;

        XmlDocument written;
        XmlElement* root = XmlFile::createDocument(&written, "COMPOUND", true);
        module->save(root);
        const std::string path = temporaryPath("AIModuleMovementSaved.xml").string();
        ASSERT_TRUE(XmlFile::save(written, path));
        XmlDocument again;
        auto copy = std::make_unique<ModuleMovementAI>(nullptr, XmlFile::loadRoot(&again, path, nullptr));
        std::filesystem::remove(path);
        AIModuleMovement* read = copy->getAIBehaviour();
        ASSERT_NE(read, nullptr) << kind;
        EXPECT_EQ(read->getKind(), kind);
        EXPECT_FLOAT_EQ(read->getMinimumSpeed(), 2.0f) << kind;
        EXPECT_FLOAT_EQ(read->getMaximumSpeed(), 30.0f) << kind;
        EXPECT_TRUE(read->reachesAtFullLinearSpeed()) << kind;
        EXPECT_FLOAT_EQ(read->getAccelerationAngular(), turns ? 3.5f : 0.0f) << kind;
        EXPECT_EQ(read->reachesAtFullAngularSpeed(), turns) << kind;
    }
    // Another kind builds no behaviour; the module then steps nothing.
    XmlDocument document;
    auto none = readMovement("<MOVEMENTAI AIModuleMovementType=\"7\" />", document);
    EXPECT_EQ(none->getBehaviour(), nullptr);
    none->update();
    EXPECT_FALSE(none->isTargetDone());
}

class AIModuleMovementUnitTest : public UnitWorldTest
{
};

TEST_F(AIModuleMovementUnitTest, BehaviourNineOnlyBrakesAndTargetsAreFollowed)
{
    // The drone's record has behaviour 9: it brakes by at most a x dt per step, linear and angular.
    auto drone = makeAI(17);
    drone->setLinearVelocity(Ogre::Vector3(10.0f, 0.0f, 0.0f));
    drone->getMovement()->update();
    EXPECT_NEAR(drone->getLinearVelocity().x, 10.0f - 60.0f * 0.01f, 1e-4f);

    // A followed hull gives the target position and velocity; until-dead waits for its death.
    auto hornet = makeAI(12, "Hornet.xml");
    auto lancer = makeAI(10, "Lancer.xml", Ogre::Vector3(30.0f, 0.0f, 0.0f), human);
    lancer->setLinearVelocity(Ogre::Vector3(0.0f, 5.0f, 0.0f));
    AIModuleMovement* behaviour = static_cast<ModuleMovementAI*>(hornet->getMovement())->getAIBehaviour();
    behaviour->setTargetComponent(lancer->getMainHull(), false, true);
    EXPECT_TRUE(behaviour->getTargetPosition().positionEquals(Ogre::Vector3(30.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(behaviour->getTargetVelocity().positionEquals(Ogre::Vector3(0.0f, 5.0f, 0.0f)));
    EXPECT_FALSE(hornet->isMovementTargetDone());
    EXPECT_EQ(hornet->movementQuery(), lancer.get());
    behaviour->setTargetPoint(Ogre::Vector3(0.0f, 0.0f, 50.0f), Ogre::Vector3::ZERO, false, false);
    EXPECT_TRUE(hornet->isMovementTargetDone());
    EXPECT_TRUE(hornet->getMovementTargetPosition().positionEquals(Ogre::Vector3(0.0f, 0.0f, 50.0f)));
    // The floating-origin shift carries the fixed target along.
    hornet->translate(Ogre::Vector3(100.0f, 0.0f, 0.0f));
    EXPECT_TRUE(hornet->getMovementTargetPosition().positionEquals(Ogre::Vector3(100.0f, 0.0f, 50.0f)));
    // One step moves towards the point.
    hornet->getMovement()->update();
    EXPECT_GT(hornet->getLinearVelocity().z, 0.0f);
}
}
