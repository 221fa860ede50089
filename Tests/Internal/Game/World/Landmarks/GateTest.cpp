// Gates and the gate manager on the shared window: the particle and marker rows, the far cut-off,
// the seal's fade, the contact outcomes (sealed, passage, the one-way push once per second and
// its bonus route once per reset), route chaining at 999 and 1000 units, the area marker rows for
// three and four areas, the reader's defaults and the gate queries.

#include "Internal/Game/World/DungeonTestSupport.h"

#include "Game/Presentation/EventPresenter.h"
#include "GameEngine/Managers/RouteAnimator.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Fields/Asteroid.h"
#include "Game/World/Fields/AsteroidManager.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/Landmarks/Gate.h"
#include "Game/World/Landmarks/PlanetManager.h"
#include "Game/World/Landmarks/ShrineManager.h"
#include "Game/World/LevelStructures/BlockManager.h"
#include "Game/World/LevelStructures/Knocker.h"
#include "Game/World/LevelStructures/SpawnerManager.h"
#include "Game/World/LevelStructures/Totem.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/ModelObject.h"
#include "Internal/GameEngine/Support/CapturedLog.h"
#include "Support/TestPaths.h"


#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
class GateTest : public DungeonTest
{
protected:
    void SetUp() override
    {
        DungeonTest::SetUp();
        affectors = std::make_unique<HeldSingleton<AffectorManager>>();
        clock->renderStepSeconds = 0.01f;
        (*backdrop)->place(Ogre::Vector3::ZERO, Ogre::Vector3::ZERO);
        (*backdrop)->update();
        unit = std::make_unique<UnitHuman>(human.get(), fixture("CompoundSystems.xml"), &Ogre::Vector3::ZERO,
                                           &Ogre::Quaternion::IDENTITY);
        unit->enableSimulation(true);
        unit->clearCollisionFlags();
    }
    void TearDown() override
    {
        (*gates)->clear();
        unit.reset();
        affectors.reset();
        DungeonTest::TearDown();
    }
    GateManager& manager() { return *Singleton<GateManager>::instance; }
    Gate* gate(int type, const Ogre::Vector3& where, int area = -1, int level = -1, bool sealDisabled = true)
    {
        return manager().createGate(type, sealDisabled, area, level, where, Ogre::Quaternion::IDENTITY);
    }
    void frames(Gate* g, int count)
    {
        for (int frame = 0; frame < count; ++frame)
        {
            advance(10);
            g->updateVisuals();
        }
    }
    int touch(Gate* g, Element* other) { return g->onContact(g->getMainHull()->getShape(), other, nullptr, Ogre::Vector3::ZERO); }
    size_t activeAffectors() const { return (*affectors)->getPool().getActive().size(); }

    std::unique_ptr<HeldSingleton<AffectorManager>> affectors;
    std::unique_ptr<UnitHuman> unit;
};
}

TEST(GateRulesTest, ParticleAlphaAndBonusSteps)
{
    const std::pair<float, float> alphas[] = {{0.1f, 0.0f}, {0.2f, std::sin(Ogre::Math::HALF_PI / 2.0f)}, {0.3f, 1.0f}, {0.5f, 0.0f}};
    for (const auto& a : alphas)
        EXPECT_NEAR(Gate::particleAlpha(a.first), a.second, 1e-5f) << a.first;
    // Size 40: a short route still lays 3 steps; stretched 10 times, 8 - 1.
    EXPECT_EQ(Gate::bonusSteps(40.0f, 1.0f), 3);
    EXPECT_EQ(Gate::bonusSteps(40.0f, 10.0f), 7);
    EXPECT_EQ(Gate::bonusSteps(100.0f, 0.75f), 3);
    EXPECT_FLOAT_EQ(GateManager::markerRowCentre(3), 1.0f);
    EXPECT_FLOAT_EQ(GateManager::markerRowCentre(4), 2.5f);
    EXPECT_EQ(GateManager::templatePath(2), "..//XML//Gates//Gate2.xml");
    EXPECT_EQ(GateManager::templatePath(-1), "..//XML//Gates//Gate.xml");
}

TEST_F(GateTest, MarkerPulsesAndParticlesGrowBySphereOrStreak)
{
    // Area 1 has a level whose run has not been finished: it is not complete.
    (*areas)->areas = {{Ogre::ColourValue::Red, false, "11"},
                       {Ogre::ColourValue::Green, false, "10", {Level(false, false, "Unfinished.xml", "")}}};
    Gate* complete = gate(0, Ogre::Vector3(0.0f, 0.0f, 200.0f), 0, 0);
    ASSERT_NE(complete, nullptr);
    ASSERT_EQ(complete->getParticles().size(), 12u);
    EXPECT_TRUE(complete->hasContactResponse()); // an exit gate stops bodies
    // +4 per second of the gate's 1.5 x frame step: 10 frames of 10 ms reach 0.6.
    frames(complete, 10);
    EXPECT_NEAR(complete->getMarker()->getAlpha(), 0.6f, 1e-4f);
    frames(complete, 7);
    EXPECT_FLOAT_EQ(complete->getMarker()->getAlpha(), 1.0f);
    EXPECT_FALSE(complete->isMarkerRising());
    // -1.2 per second on the way down.
    frames(complete, 10);
    EXPECT_NEAR(complete->getMarker()->getAlpha(), 1.0f - 1.2f * 0.15f, 1e-4f);
    for (ModelObject* particle : complete->getParticles())
    {
        const Ogre::Vector3 scale = particle->getLocalScale();
        EXPECT_FLOAT_EQ(scale.x, scale.z);
    }

    Gate* open = gate(0, Ogre::Vector3(0.0f, 0.0f, 400.0f), 1, 0);
    frames(open, 5);
    bool streak = false;
    for (ModelObject* particle : open->getParticles())
    {
        const Ogre::Vector3 scale = particle->getLocalScale();
        if (scale.x > 0.1f && scale.x < 0.5f)
        {
            EXPECT_NEAR(scale.z, 300.0f * scale.x, 1e-2f);
            streak = true;
        }
    }
    EXPECT_TRUE(streak);
}

// The gate manager's part colouring reaches the marker and the tour route only through the part
// names, as it reaches every other part.
TEST_F(GateTest, PartColoursReachTheMarkerAndTheRouteByPartName)
{
    Gate* g = gate(0, Ogre::Vector3(0.0f, 0.0f, 200.0f));
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->getMarker() && g->getMarker()->getMaterialSet());
    ASSERT_TRUE(g->getTourRoute() && g->getTourRoute()->getMaterialSet());
    const auto rgb = [](const ModelObject* model) {
        const Ogre::ColourValue c = firstPass(model)->getDiffuse();
        return Ogre::Vector3(c.r, c.g, c.b);
    };
    const Ogre::ColourValue blue(0.0f, 0.0f, 1.0f, 1.0f);
    const Ogre::ColourValue green(0.0f, 1.0f, 0.0f, 1.0f);
    g->setPartMaterialParameters(blue, blue, blue, nullptr, true);
    ASSERT_EQ(rgb(g->getMarker()), Ogre::Vector3(0.0f, 0.0f, 1.0f));
    ASSERT_EQ(rgb(g->getTourRoute()), Ogre::Vector3(0.0f, 0.0f, 1.0f));

    const std::vector<std::string> marker{"GateMarker"};
    g->setPartMaterialParameters(green, green, green, &marker, true);
    EXPECT_EQ(rgb(g->getMarker()), Ogre::Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(rgb(g->getTourRoute()), Ogre::Vector3(0.0f, 0.0f, 1.0f));
    const std::vector<std::string> route{"AltarLight"};
    g->setPartMaterialParameters(green, green, green, &route, true);
    EXPECT_EQ(rgb(g->getTourRoute()), Ogre::Vector3(0.0f, 1.0f, 0.0f));
    const std::vector<std::string> door{"GateDoor"};
    g->setPartMaterialParameters(blue, blue, blue, &door, true);
    EXPECT_EQ(rgb(g->getMarker()), Ogre::Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(rgb(g->getTourRoute()), Ogre::Vector3(0.0f, 1.0f, 0.0f));
}

TEST_F(GateTest, FarGatesHideTheirParticlesOnceAndStop)
{
    Gate* far = gate(0, Ogre::Vector3(0.0f, 0.0f, 8000.0f), 0, 0);
    ASSERT_NE(far, nullptr);
    for (ModelObject* particle : far->getParticles())
        particle->setAlpha(0.5f);
    frames(far, 5);
    for (ModelObject* particle : far->getParticles())
        EXPECT_FLOAT_EQ(particle->getAlpha(), 0.0f);
    EXPECT_FLOAT_EQ(far->getMarker()->getAlpha(), 0.0f);
    // A glowing route keeps it animating.
    far->routeGlow = 1.0f;
    frames(far, 5);
    EXPECT_GT(far->getMarker()->getAlpha(), 0.0f);
}

TEST_F(GateTest, SealOpensAtThreeQuartersPerSecondAndBlocksPassage)
{
    Gate* exit = gate(2, Ogre::Vector3(0.0f, 0.0f, 300.0f), 1, 0, false);
    ASSERT_NE(exit, nullptr);
    ASSERT_NE(exit->getSeal(), nullptr);
    EXPECT_TRUE(exit->sealed);
    EXPECT_EQ(manager().findSealedGate(1), exit);
    EXPECT_EQ(manager().findCompassGate(), nullptr);
    EXPECT_EQ(touch(exit, unit.get()), 1);
    EXPECT_EQ(exit->travelRequests, 0);

    frames(exit, 200); // 2 s: fully sealed
    EXPECT_FLOAT_EQ(exit->sealLevel, 1.0f);
    EXPECT_EQ(manager().unsealGate(1), exit);
    frames(exit, 100);
    EXPECT_NEAR(exit->sealLevel, 0.25f, 1e-3f);
    EXPECT_NEAR(exit->getSeal()->getAlpha(), 0.25f, 1e-3f);
    EXPECT_EQ(touch(exit, unit.get()), 1);
    EXPECT_EQ(exit->travelRequests, 1);
    EXPECT_EQ(exit->traveller, unit.get());
}

TEST_F(GateTest, ContactOutcomes)
{
    Gate* plain = gate(0, Ogre::Vector3(0.0f, 0.0f, 300.0f));
    ASSERT_NE(plain, nullptr);
    // A plain gate leading nowhere lets bodies through but still starts the passage.
    EXPECT_FALSE(plain->hasContactResponse());
    EXPECT_EQ(touch(plain, unit.get()), 1);
    EXPECT_EQ(plain->travelRequests, 1);
    // Elements that are not human units only collide.
    humanShooter->clearCollisionFlags();
    EXPECT_EQ(touch(plain, humanShooter.get()), 1);
    EXPECT_EQ(plain->travelRequests, 1);
    // Without contact response the contact does not count.
    TestElement ghost;
    ghost.setNoContactResponse();
    EXPECT_EQ(touch(plain, &ghost), 0);
}

// An asteroid touching an open gate's main hull breaks into a push sphere; a sealed gate, or a part
// of the gate other than its main hull, only collides.
TEST_F(GateTest, OpenGatesBreakAsteroidsOnTheirMainHull)
{
    Gate* open = gate(2, Ogre::Vector3(0.0f, 0.0f, 300.0f));
    Gate* closed = gate(2, Ogre::Vector3(0.0f, 0.0f, -300.0f), 1, 0, false);
    ASSERT_NE(open, nullptr);
    ASSERT_NE(closed, nullptr);
    ASSERT_TRUE(closed->hasSeal && closed->sealed);
    for (Gate* g : {open, closed})
        g->clearCollisionFlags();
    const auto rock = [] {
        auto asteroid = std::make_unique<Asteroid>("..//XML//Asteroids//Asteroid0.xml",
                                                   Ogre::Vector3(0.0f, 0.0f, 100.0f), 500.0f, 450.0f);
        if (asteroid->isMaterialising())
            asteroid->finishMaterialising();
        return asteroid;
    };
    const Ogre::Vector3 point = Ogre::Vector3::ZERO;

    std::unique_ptr<Asteroid> sealedOff = rock();
    EXPECT_EQ(sealedOff->onContact(nullptr, closed, closed->getMainHull()->getShape(), point), 1);
    EXPECT_FALSE(sealedOff->isDestroyed());
    EXPECT_EQ(activeAffectors(), 0u);

    std::unique_ptr<Asteroid> broken = rock();
    EXPECT_EQ(broken->onContact(nullptr, open, open->getMainHull()->getShape(), point), 1);
    EXPECT_TRUE(broken->isDestroyed());
    ASSERT_EQ(activeAffectors(), 1u);
}

TEST_F(GateTest, OneWayGatePushesOncePerSecondAndLaysItsRouteOncePerReset)
{
    Gate* oneWay = gate(1, Ogre::Vector3(0.0f, 0.0f, 300.0f));
    ASSERT_NE(oneWay, nullptr);
    ASSERT_TRUE(oneWay->oneWay);
    advance(1001);
    const size_t before = activeAffectors();
    EXPECT_EQ(touch(oneWay, unit.get()), 1);
    EXPECT_EQ(oneWay->travelRequests, 0);
    const Ogre::Vector3 velocity = unit->getLinearVelocity();
    EXPECT_NEAR(velocity.length(), 600.0f, 0.5f);
    // Toward 400 ahead of the gate: the unit at the origin is pushed along +z.
    EXPECT_NEAR(velocity.normalisedCopy().z, 1.0f, 1e-4f);
    // One affector at the gate and one per step of the route (at least 3).
    EXPECT_EQ(activeAffectors() - before, 4u);
    EXPECT_FALSE(oneWay->firstPass);
    EXPECT_FLOAT_EQ(oneWay->routeGlow, 1.0f);

    unit->setLinearVelocity(Ogre::Vector3::ZERO);
    advance(500);
    touch(oneWay, unit.get());
    EXPECT_EQ(unit->getLinearVelocity(), Ogre::Vector3::ZERO);
    advance(600);
    touch(oneWay, unit.get());
    EXPECT_NEAR(unit->getLinearVelocity().length(), 600.0f, 0.5f);
    EXPECT_EQ(activeAffectors() - before, 4u); // no second route
}

TEST_F(GateTest, PlainGatesChainUnderAThousandUnits)
{
    for (const float distance : {999.0f, 1000.0f})
    {
        manager().clear();
        Gate* first = gate(0, Ogre::Vector3::ZERO);
        Gate* second = gate(0, Ogre::Vector3(0.0f, 0.0f, distance));
        ASSERT_NE(second, nullptr);
        const bool chained = distance < 1000.0f;
        EXPECT_EQ(first->nextLinkedGate == second, chained) << distance;
        EXPECT_EQ(second->linkedFollower, chained) << distance;
        if (chained)
        {
            EXPECT_TRUE(first->offsetToNext.positionEquals(Ogre::Vector3(0.0f, 0.0f, distance)));
            // The route reaches toward the follower.
            EXPECT_NEAR(first->getTourRoute()->getLocalScale().z, 0.5f * distance / first->getLargestScale(), 1e-3f);
        }
    }
    // A plain gate after an exit gate is never linked to it.
    manager().clear();
    Gate* exit = gate(0, Ogre::Vector3::ZERO, 1, 0);
    Gate* plain = gate(0, Ogre::Vector3(0.0f, 0.0f, 100.0f));
    EXPECT_EQ(exit->nextLinkedGate, nullptr);
    EXPECT_FALSE(plain->linkedFollower);
}

TEST_F(GateTest, AreaMarkerRowsForThreeAndFourAreas)
{
    struct Case
    {
        std::vector<Area> areas;
        std::vector<float> offsets; // along the gate's x axis, in catalogue order of non-limbus areas
        std::vector<int> totemTypes;
    };
    const Ogre::ColourValue c = Ogre::ColourValue::Blue;
    const Case cases[] = {
        // The gate leads to area 1, whose completion text gives each marker its look.
        {{{c, false, "1"}, {c, false, "110"}, {c, false, "1"}}, {55.0f, 0.0f, -55.0f}, {73, 73, 72}},
        // Area 1's text has one character: the markers of areas 1 to 4 lie past its end (open).
        {{{c, true, "X"}, {c, false, "1"}, {c, false, "0"}, {c, false, "1"}, {c, false, "1"}},
         {82.5f, 27.5f, -27.5f, -82.5f},
         {72, 72, 72, 72}},
    };
    for (const Case& test : cases)
    {
        (*totems)->clear();
        manager().clear();
        (*areas)->areas = test.areas;
        Gate* exit = manager().createGate(2, true, 1, 0, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, true);
        ASSERT_NE(exit, nullptr);
        const auto& placed = (*totems)->getPool().getActive();
        ASSERT_EQ(placed.size(), test.offsets.size());
        const float h = exit->getScale().y * 0.93f;
        for (size_t i = 0; i < placed.size(); ++i)
        {
            Ogre::Vector3 where;
            placed[i].object->getPosition(where);
            EXPECT_TRUE(where.positionEquals(Ogre::Vector3(test.offsets[i], h, 0.0f), 1e-3f)) << i;
            EXPECT_EQ(placed[i].typeId, test.totemTypes[i]) << i;
        }
    }
}

TEST_F(GateTest, ATemplateWithoutParticleCountHasNoParticlesAndAHugeOneIsCapped)
{
    // No count: no particles. A count nothing bounds: the most a gate has, with a log line that
    // names the file and the attribute.
    const struct
    {
        const char* count;
        int particles;
    } cases[] = {{"", 0}, {"NumberOfParticles=\"2147483647\"", Gate::maximumParticles}, {"NumberOfParticles=\"-3\"", 0}};
    for (const auto& c : cases)
    {
        const std::string path = temporaryPath("GateParticleCount.xml").string();
        XmlDocument document;
        document.parse((R"(<GATE><GENERAL InitialScaleX="40" InitialScaleY="40" InitialScaleZ="40" />
          <HULL Number="1"><Hull HullType="0"><ObjectData ModelFileName="gate.mesh" />
            <PhysicalObjectData CollisionModelFileName="CYLINDER" ObjectMaterial="2" ObjectMass="0" />
            <AliveObjectData ObjectMaximumLife="10" /><ComponentData HullIndexParent="-1" /></Hull></HULL>
          <GateData MarkerFileName="gatemarker.mesh" ParticleFileName="gateparticle.mesh" )" +
                        std::string(c.count) + "/></GATE>")
                           .c_str());
        ASSERT_TRUE(document.saveFile(path));
        CapturedLog log;
        {
            Gate gate(path, true, -1, -1, nullptr, nullptr);
            EXPECT_TRUE(gate.isBuilt());
            EXPECT_EQ(gate.particleCount, c.particles) << c.count;
            EXPECT_EQ(gate.getParticles().size(), static_cast<size_t>(c.particles)) << c.count;
            EXPECT_NE(gate.getMarker(), nullptr);
        }
        EXPECT_EQ(log.count("File \"" + path + "\": attribute \"NumberOfParticles\""), c.particles == 0 && *c.count == 0 ? 0 : 1)
            << log.text();
        std::remove(path.c_str());
    }
}

TEST_F(GateTest, ReaderDefaultsAndQueries)
{
    EXPECT_EQ(manager().findExitGate(), nullptr);
    EXPECT_EQ(manager().getAveragePosition(-1), Ogre::Vector3::ZERO);
    EXPECT_TRUE(manager().noneFlagged());
    XmlDocument document;
    document.parse(R"(<GATES Number="2">
        <GateData GateType="2" AreaIndex="1" LevelIndex="0" LocalPositionX="10" LocalPositionY="0" LocalPositionZ="0" />
        <GateData GateType="2" AreaIndex="3" SealDisabled="0" LocalPositionX="0" LocalPositionY="0" LocalPositionZ="10" />
        <GateData GateType="0" />
    </GATES>)");
    ASSERT_FALSE(document.error());
    manager().readGates(document.firstChildElement("GATES"), Ogre::Vector3(0.0f, 100.0f, 0.0f),
                        Ogre::Quaternion::IDENTITY, 2.0f, false);
    ASSERT_EQ(manager().getPool().getActive().size(), 2u);
    Gate* first = static_cast<Gate*>(manager().getPool().getActive()[0].object);
    Gate* second = static_cast<Gate*>(manager().getPool().getActive()[1].object);
    Ogre::Vector3 where;
    first->getPosition(where);
    EXPECT_TRUE(where.positionEquals(Ogre::Vector3(20.0f, 100.0f, 0.0f)));
    // A missing "SealDisabled" disables the seal; 0 keeps it.
    EXPECT_FALSE(first->sealed);
    EXPECT_TRUE(second->sealed);
    EXPECT_EQ(manager().findExitGate(), second);
    EXPECT_EQ(manager().findGateToAreaOne(), first);
    EXPECT_EQ(manager().findCompassGate(), first);
    EXPECT_TRUE(manager().getAveragePosition(3).positionEquals(Ogre::Vector3(20.0f, 100.0f, 0.0f)));
    first->travelPhase = 2;
    EXPECT_FALSE(manager().noneFlagged());
    first->travelPhase = 0;

    // Travel's clean-up keeps the placed exit gates.
    gate(0, Ogre::Vector3(0.0f, 0.0f, 5000.0f));
    manager().recycleInLevelGates();
    EXPECT_EQ(manager().getPool().getActive().size(), 2u);
}

// Mended: a gate of a goals file that led to the level it stands in was placed as it was, and
// travel through it cleared the level and entered it again, landing the ship at the level's start;
// a gate count that differed from the gates passed unsaid.
TEST_F(GateTest, AGateToItsOwnLevelLeadsWithinTheLevelWithALineNamingTheFile)
{
    (*areas)->areas = {Area(Ogre::ColourValue::White, false, "", {Level(), Level()})};
    (*areas)->currentArea = 0;
    (*areas)->areas[0].currentLevel = 1;
    const std::string path = temporaryPath("GatesOwnLevel.xml").string();
    std::ofstream(path) << R"(<GATES Number="2147483647">
        <GateData GateType="0" AreaIndex="0" LevelIndex="1" LocalPositionX="0" LocalPositionY="0" LocalPositionZ="0" />
        <GateData GateType="0" AreaIndex="-1" LevelIndex="1" LocalPositionX="0" LocalPositionY="0" LocalPositionZ="3000" />
        <GateData GateType="0" AreaIndex="0" LevelIndex="0" LocalPositionX="0" LocalPositionY="0" LocalPositionZ="6000" />
        <GateData GateType="0" LocalPositionX="0" LocalPositionY="0" LocalPositionZ="9000" />
    </GATES>)";
    CapturedLog log;
    XmlDocument document(path);
    ASSERT_TRUE(document.loadFile(path));
    manager().readGates(document.firstChildElement("GATES"), Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, 1.0f,
                        false);
    std::remove(path.c_str());
    ASSERT_EQ(manager().getPool().getActive().size(), 4u);
    const int expected[][2] = {{-1, -1}, {-1, -1}, {0, 0}, {-1, -1}};
    for (size_t index = 0; index < 4; ++index)
    {
        const Gate* placed = static_cast<const Gate*>(manager().getPool().getActive()[index].object);
        EXPECT_EQ(placed->areaIndex, expected[index][0]) << index;
        EXPECT_EQ(placed->levelIndex, expected[index][1]) << index;
    }
    EXPECT_EQ(log.count("File \"" + path + "\": gate 0 leads to the level it stands in (area 0, level 1)"), 1)
        << log.text();
    EXPECT_EQ(log.count("File \"" + path + "\": gate 1 leads to the level it stands in (area -1, level 1)"), 1);
    EXPECT_EQ(log.count("leads to the level it stands in"), 2);
    // A count past the gates reads the gates there are.
    EXPECT_EQ(log.count("File \"" + path + "\": \"GATES\" names 2147483647 gates but holds 4; 4 are read"), 1);
}

TEST(GatePassageRulesTest, FieldOfViewFactorAndRouteFlash)
{
    EXPECT_NEAR(Gate::fieldOfViewFactor(1.25f), 1.36366f, 1e-5f);
    EXPECT_NEAR(Gate::fieldOfViewFactor(16.0f / 9.0f), 1.1f, 1e-4f);
    // The opening widens the view from the saved one and holds it short of half a turn, where the
    // frustum would turn inside out (at 16:9 the correction alone reaches 1.1 pi).
    for (const float aspect : {1.0f, 1.25f, 16.0f / 9.0f, 2.4f})
    {
        EXPECT_NEAR(Gate::openingFieldOfView(aspect, 1.22f, 0.0f), Gate::fieldOfViewFactor(aspect) * 1.22f, 1e-5f);
        for (const float t : {0.5f, 0.9f, 1.0f})
        {
            const float opened = Gate::openingFieldOfView(aspect, 1.22f, t);
            EXPECT_LT(opened, Ogre::Math::PI) << aspect << " " << t;
            EXPECT_GE(opened, Gate::openingFieldOfView(aspect, 1.22f, t - 0.1f)) << aspect << " " << t;
        }
    }
    // Over a 4 s flight: full at the start, gone after 3 s, back up near the end, off at 1.
    EXPECT_FLOAT_EQ(Gate::routeFlash(0.0f, 4.0f), 1.0f);
    EXPECT_NEAR(Gate::routeFlash(0.375f, 4.0f), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(Gate::routeFlash(0.8f, 4.0f), 0.0f);
    EXPECT_NEAR(Gate::routeFlash(0.98f, 4.0f), 0.2f, 1e-4f);
    EXPECT_FLOAT_EQ(Gate::routeFlash(1.0f, 4.0f), 0.0f);
}

namespace
{
class GatePassageTest : public GateTest
{
protected:
    void SetUp() override
    {
        GateTest::SetUp();
        presenter = std::make_unique<HeldSingleton<EventPresenter>>();
        (*session)->playerUnit = unit.get();
        clock->timeScale = 1.0f;
    }
    void TearDown() override
    {
        (*session)->playerUnit = nullptr;
        presenter.reset();
        GateTest::TearDown();
    }
    // Frames of the given real milliseconds; game time stands still while the passage runs.
    void realFrames(Gate* g, int count, uint32_t ms = 10)
    {
        for (int frame = 0; frame < count; ++frame)
        {
            clock->realMs += ms;
            g->updateVisuals();
            // The graphics manager steps the route animator on every render step.
            graphics->stepRouteAnimator();
        }
    }
    std::unique_ptr<HeldSingleton<EventPresenter>> presenter;
};
}

TEST_F(GatePassageTest, TimelineOfANearPassage)
{
    Gate* first = gate(0, Ogre::Vector3(0.0f, 0.0f, 300.0f));
    Gate* second = gate(0, Ogre::Vector3(0.0f, 0.0f, 1500.0f));
    ASSERT_NE(second, nullptr);
    touch(first, unit.get());
    EXPECT_EQ(first->travelPhase, 1);
    EXPECT_FLOAT_EQ(clock->timeScale, 0.0f);
    // A second contact during the sequence changes nothing.
    touch(first, unit.get());
    EXPECT_EQ(first->travelPhase, 1);
    realFrames(first, 74);
    EXPECT_EQ(first->travelPhase, 1);
    realFrames(first, 1);
    EXPECT_EQ(first->travelPhase, 2);
    realFrames(first, 1); // the jump: the unit lands 100 in front of the other gate
    EXPECT_EQ(first->travelPhase, 3);
    Ogre::Vector3 landed;
    unit->getPosition(landed);
    EXPECT_TRUE(landed.positionEquals(Ogre::Vector3(0.0f, 0.0f, 1600.0f), 1e-2f));
    // Within 2,500 units there is no camera flight: closing at once, time running again.
    realFrames(first, 1);
    EXPECT_EQ(first->travelPhase, 4);
    EXPECT_FLOAT_EQ(clock->timeScale, 1.0f);
    realFrames(first, 174);
    EXPECT_EQ(first->travelPhase, 4);
    realFrames(first, 2);
    EXPECT_EQ(first->travelPhase, 0);
    // A gate within the level stays.
    EXPECT_FALSE(manager().getPool().isFree(first));
}

TEST_F(GatePassageTest, BusyPresenterSecondaryAndOneiricLevels)
{
    struct Case
    {
        bool busy;
        bool secondary;
        bool oneiric;
        int phaseAfterOpening;
        int level = 0; // of the gate's area 2, whose level 1 is secondary
    };
    Level secondaryLevel;
    secondaryLevel.secondary = true;
    (*areas)->areas = {Area(), Area(), Area(Ogre::ColourValue::White, false, "00", {Level(), secondaryLevel})};
    const Case cases[] = {{true, false, false, 0},
                          {false, true, false, 0},
                          {false, false, true, 5},
                          {false, false, false, 0, 1}};
    for (const Case& c : cases)
    {
        manager().clear();
        (*presenter)->queue.clear();
        if (c.busy)
            (*presenter)->queue.push_back({3});
        // The level the gate is passed in: area 0's current level.
        (*areas)->currentArea = 0;
        (*areas)->areas[0].levels.assign(1, Level());
        (*areas)->areas[0].levels[0].secondary = c.secondary;
        (*areas)->areas[0].levels[0].oneiric = c.oneiric;
        clock->timeScale = 0.0f; // a saved scale of 0 comes back as 0 when the passage is skipped
        Gate* exit = gate(0, Ogre::Vector3(0.0f, 0.0f, 300.0f), 2, c.level);
        touch(exit, unit.get());
        ASSERT_EQ(exit->travelPhase, 1);
        realFrames(exit, c.oneiric ? 75 : 1);
        EXPECT_EQ(exit->travelPhase, c.phaseAfterOpening);
        if (c.oneiric)
        {
            realFrames(exit, 1);
            EXPECT_EQ(exit->travelPhase, 0);
            continue;
        }
        EXPECT_FLOAT_EQ(clock->timeScale, 0.0f);
        // An exit gate is deactivated once passed.
        EXPECT_TRUE(manager().getPool().isFree(exit) || exit->getBodyAlpha() == 0.0f);
    }
    (*areas)->areas.clear();
}

// Mended: the dream's gate only said it would record its level as done; the dream's record
// waiting for the gate (goal notice 40) stayed open and the dream never ended.
TEST_F(GatePassageTest, TheDreamsGateRecordsTheDreamAsDone)
{
    (*areas)->areas = {Area(), Area(), Area()};
    (*areas)->currentArea = 0;
    (*areas)->areas[0].levels.assign(1, Level());
    (*areas)->areas[0].levels[0].oneiric = true;
    MissionRecord dream;
    dream.goalNotice = 40;
    dream.status = 1;
    MissionRecord next;
    next.goalNotice = 2000;
    MissionManager& missions = (*goals)->missionManager;
    missions.setRecords({dream, next});
    Gate* exit = gate(0, Ogre::Vector3(0.0f, 0.0f, 300.0f), 2, 0);
    Ogre::Vector3 before;
    unit->getPosition(before);
    touch(exit, unit.get());
    realFrames(exit, 75);
    ASSERT_EQ(exit->travelPhase, 5);
    realFrames(exit, 1);
    EXPECT_EQ(exit->travelPhase, 0);
    ASSERT_NE(missions.getCurrentRecord(), nullptr);
    EXPECT_TRUE(missions.records[0].isDone());
    EXPECT_EQ(missions.records[1].status, 0);
    // The dream's gate moves nobody: the ship stays and the level is the same.
    Ogre::Vector3 after;
    unit->getPosition(after);
    EXPECT_TRUE(after.positionEquals(before, 1e-3f));
    EXPECT_EQ((*areas)->currentArea, 0);

    // A record that waits for something else is not done by the dream's gate.
    missions.setRecords({next});
    missions.records[0].status = 1;
    touch(exit, unit.get());
    realFrames(exit, 76);
    EXPECT_EQ(exit->travelPhase, 0);
    EXPECT_FALSE(missions.records[0].isDone());
    (*areas)->areas.clear();
}

TEST_F(GatePassageTest, APassageThatGrowsTheGateListDuringTheFrameWalk)
{
    // The gate list is full (40) and the passed gate's route leads to a gate waiting in the free
    // list: the travel brings it back into play while the manager's frame walk is on the passed
    // gate, which moves the list's storage.
    Gate* waiting = gate(1, Ogre::Vector3(0.0f, 0.0f, -5000.0f));
    ASSERT_NE(waiting, nullptr);
    manager().getPool().release(waiting, 1);
    std::vector<Gate*> row;
    for (int index = 0; index < GateManager::poolCapacity; ++index)
        row.push_back(gate(0, Ogre::Vector3(3000.0f * static_cast<float>(index), 0.0f, 300.0f)));
    ASSERT_EQ(manager().getPool().getActive().size(), static_cast<size_t>(GateManager::poolCapacity));
    row.front()->nextLinkedGate = waiting;
    (*presenter)->queue.push_back({3}); // a busy presenter: the passage happens on the next frame
    touch(row.front(), unit.get());
    ASSERT_EQ(row.front()->travelPhase, 1);
    clock->renderStep = true;
    clock->realMs += 10;
    manager().updateFrame();
    EXPECT_EQ(row.front()->travelPhase, 0);
    EXPECT_FALSE(manager().getPool().isFree(waiting));
    Ogre::Vector3 landed;
    unit->getPosition(landed);
    EXPECT_TRUE(landed.positionEquals(GateManager::landingPosition(waiting), 1e-2f));
    manager().updateFrame();
    (*presenter)->queue.clear();
}

TEST_F(GateTest, TravelDestinationsLandingsAndReturnPose)
{
    // Two plain gates far apart: A leads to B and B to A.
    Gate* a = gate(0, Ogre::Vector3(0.0f, 0.0f, 0.0f));
    Gate* b = gate(0, Ogre::Vector3(0.0f, 0.0f, 5000.0f));
    EXPECT_EQ(manager().findTravelDestination(a), b);
    EXPECT_EQ(manager().findTravelDestination(b), a);
    // Three: through B to A, through A to C, through C to B.
    Gate* c = gate(0, Ogre::Vector3(0.0f, 0.0f, 10000.0f));
    EXPECT_EQ(manager().findTravelDestination(b), a);
    EXPECT_EQ(manager().findTravelDestination(a), c);
    EXPECT_EQ(manager().findTravelDestination(c), b);

    // Size 40 (0.2 x 40 = 8) and 300 (60) land 100 in front; 1000 lands 200 in front.
    for (const std::pair<float, float>& sizes : {std::make_pair(40.0f, 100.0f), std::make_pair(300.0f, 100.0f),
                                                 std::make_pair(1000.0f, 200.0f)})
    {
        a->setScale(Ogre::Vector3(sizes.first));
        EXPECT_TRUE(GateManager::landingPosition(a).positionEquals(Ogre::Vector3(0.0f, 0.0f, sizes.second), 1e-2f))
            << sizes.first;
    }
    a->setScale(Ogre::Vector3(40.0f));

    const Ogre::Vector3 before(0.0f, 0.0f, 4990.0f);
    unit->setPosition(before);
    manager().travel(unit.get(), b);
    Ogre::Vector3 after;
    unit->getPosition(after);
    EXPECT_TRUE(after.positionEquals(Ogre::Vector3(0.0f, 0.0f, 100.0f), 1e-2f));
    EXPECT_TRUE(manager().returnPosition.positionEquals(before - Ogre::Vector3(0.0f, 0.0f, 200.0f), 1e-2f));
    EXPECT_TRUE(manager().travelDone);
}

TEST_F(GateTest, ExitTravelLeavesNothingOfTheLevelBehind)
{
    HeldSingleton<ShrineManager> shrines;
    HeldSingleton<BlockManager> blocks;
    HeldSingleton<SpawnerManager> spawners;
    HeldSingleton<ItemManager> items;
    const Ogre::Quaternion facing = Ogre::Quaternion::IDENTITY;
    ASSERT_NE(shrines->createShrine(0, Ogre::Vector3(0.0f, 0.0f, 800.0f), facing), nullptr);
    ASSERT_NE(blocks->createBlock(0, Ogre::Vector3(50.0f, 0.0f, 0.0f), facing), nullptr);
    ASSERT_NE(spawners->createSpawner(0, Ogre::Vector3(-50.0f, 0.0f, 0.0f), facing), nullptr);
    Totem* door = totemManager().createTotem(113, Ogre::Vector3(0.0f, 80.0f, 0.0f), facing);
    ASSERT_NE(door, nullptr);
    Knocker* knocker = knockerManager().createKnocker(0, Ogre::Vector3(0.0f, 60.0f, 0.0f), facing);
    ASSERT_NE(knocker, nullptr);
    knockerManager().addPuzzle(door, knocker, KnockerPuzzleSettings());
    ASSERT_TRUE(items->createItem(human.get(), 4, &Ogre::Vector3::UNIT_X, &facing, 0, true));
    ASSERT_NE(items->getLastItem(), nullptr);
    Gate* inLevel = gate(0, Ogre::Vector3(0.0f, 0.0f, 3000.0f));
    Gate* exit = gate(0, Ogre::Vector3(0.0f, 0.0f, 300.0f), 2, 0);
    ASSERT_TRUE(inLevel && exit);
    // The level travelled to has a field of 12 asteroids; the old one is full.
    HeldSingleton<AsteroidManager> asteroids;
    asteroids->populate(300, 2000.0f, 10.0f, 10.0f);
    Level smallField;
    smallField.maxAsteroids = 12;
    (*areas)->areas = {Area(), Area(), Area(Ogre::ColourValue::White, false, "", {smallField})};

    manager().travel(unit.get(), exit);
    // Everything of the level left behind waits hidden in its pool's free list.
    EXPECT_TRUE(shrines->getPool().getActive().empty());
    EXPECT_TRUE(blocks->getPool().getActive().empty());
    EXPECT_TRUE(spawners->getPool().getActive().empty());
    EXPECT_TRUE(knockerManager().getPool().getActive().empty());
    EXPECT_TRUE(knockerManager().getPuzzles().empty());
    EXPECT_TRUE(totemManager().getPool().getActive().empty());
    EXPECT_TRUE(items->getPool().getActive().empty());
    EXPECT_EQ(items->getLastItem(), nullptr);
    EXPECT_TRUE(manager().getPool().isFree(inLevel));
    EXPECT_EQ((*areas)->currentArea, 2);
    EXPECT_TRUE(manager().travelDone);
    // Mended: the field was recycled and never refilled, so every level reached by a gate had
    // no asteroids; it is refilled with the new level's field.
    EXPECT_EQ(asteroids->getMaximumCount(), 12u);
    size_t active = 0;
    for (const ElementPool& pool : asteroids->getPools())
        active += pool.getActive().size();
    EXPECT_GT(active, 0u);
    EXPECT_LE(active, 12u);
}

// Mended: travel only said what it would ask of the unit manager, the session, the mission and
// the backups: the old level's enemies flew on in the new one, the mission never heard of the
// travel and nothing was saved.
TEST_F(GateTest, ATravelRecyclesTheOldLevelsUnitsTellsTheMissionAndAsksForASave)
{
    HeldSingleton<UnitManager> units;
    const Ogre::Vector3 where(0.0f, 0.0f, 600.0f);
    auto* drone = new UnitAI(computer.get(), std::string(UnitManager::unitFolder) + "Drone.xml", &where,
                             &Ogre::Quaternion::IDENTITY, 17);
    units->getPools()[static_cast<size_t>(computer->getIndex())].add(drone, 17);
    // An element the session lists as hidden in the level.
    TestElement listed(fixture("ElementTwoHulls.xml"), nullptr);
    (*session)->listedElements.push_back(&listed);
    (*session)->playerUnit = unit.get();
    // The mission stands on its done last record: the travel starts it over.
    MissionManager& missions = (*goals)->missionManager;
    MissionRecord first;
    first.goalNotice = 2000;
    first.status = 4;
    MissionRecord last = first;
    last.status = 3;
    missions.setRecords({first, last});
    missions.currentIndex = 1;
    (*areas)->areas = {Area(), Area(), Area()};
    (*backups)->savePending = false;
    Gate* exit = gate(0, Ogre::Vector3(0.0f, 0.0f, 300.0f), 2, 0);

    manager().travel(unit.get(), exit);
    const ElementPool& pool = units->getPools()[static_cast<size_t>(computer->getIndex())];
    EXPECT_TRUE(pool.getActive().empty());
    EXPECT_TRUE(pool.isFree(drone));
    EXPECT_EQ(missions.currentIndex, 0);
    EXPECT_EQ(missions.records[0].status, 0);
    EXPECT_EQ((*areas)->currentArea, 2);
    EXPECT_TRUE((*backups)->savePending);
    EXPECT_TRUE(listed.isDestroyed());

    // Into a limbus area no save is asked for.
    (*areas)->areas[1].limbus = true;
    (*backups)->savePending = false;
    Gate* toLimbus = gate(0, Ogre::Vector3(0.0f, 0.0f, 300.0f), 1, 0);
    manager().travel(unit.get(), toLimbus);
    EXPECT_EQ((*areas)->currentArea, 1);
    EXPECT_FALSE((*backups)->savePending);
    (*session)->listedElements.clear();
    (*session)->playerUnit = nullptr;
    (*areas)->areas.clear();
}

// Mended: a change of level landed the ship at the world's origin facing +z, wherever the new
// level starts (often inside its first object), instead of at the start pose the level gives.
TEST_F(GateTest, TravelToAnAreaLandsAtTheStartOrBackInFrontOfTheEntryGate)
{
    Totem* stone = totemManager().createTotem(100, Ogre::Vector3(0.0f, 80.0f, 0.0f), Ogre::Quaternion::IDENTITY);
    ASSERT_NE(stone, nullptr);
    Gate* plain = gate(0, Ogre::Vector3(0.0f, 0.0f, 3000.0f));
    const Ogre::Vector3 from(10.0f, 20.0f, 30.0f);
    unit->setPosition(from);
    // Area 3's level 0 has its goals along +x: its start lies 500 units before the first, on the
    // x axis, facing the goals. Its level 1 is secondary.
    const std::string goalsPath = temporaryPath("GoalsAlongX.xml").string();
    std::ofstream(goalsPath) << R"(<MISSIONS Number="1"><MISSION>
        <MissionData ReferenceType="-1" ReferencePositionX="1000" ReferencePositionY="0" ReferencePositionZ="0"
                     BaseOrientationW="1" BaseOrientationX="0" BaseOrientationY="0" BaseOrientationZ="0" />
        <GOALS Number="2">
          <Goal><TargetData GoalNotice="2000" GoalLocalPositionX="0" GoalLocalPositionY="0" GoalLocalPositionZ="0" /></Goal>
          <Goal><TargetData GoalNotice="3000" GoalLocalPositionX="1000" GoalLocalPositionY="0" GoalLocalPositionZ="0" /></Goal>
        </GOALS></MISSION></MISSIONS>)";
    Level startLevel;
    startLevel.goalsFile = goalsPath;
    Level secondaryLevel;
    secondaryLevel.secondary = true;
    (*areas)->areas = {Area(), Area(), Area(),
                       Area(Ogre::ColourValue::White, false, "", {startLevel, secondaryLevel})};
    (*goals)->mode = 0;
    manager().travelToArea(unit.get(), 3, -1);
    Ogre::Vector3 landed;
    unit->getPosition(landed);
    const Ogre::Vector3 start = (*goals)->playerStartPosition;
    EXPECT_NEAR(start.x, -500.0f, 1e-2f);
    EXPECT_TRUE(landed.positionEquals(start, 1e-2f)) << landed.x << ", " << landed.y << ", " << landed.z;
    Ogre::Quaternion facing;
    unit->getOrientation(facing);
    EXPECT_TRUE((facing * Ogre::Vector3::UNIT_Z).positionEquals(Ogre::Vector3::UNIT_X, 1e-3f));
    EXPECT_EQ((*areas)->currentArea, 3);
    EXPECT_EQ((*areas)->previousArea, 0);
    EXPECT_TRUE(totemManager().getPool().getActive().empty());
    EXPECT_TRUE(manager().getPool().isFree(plain));
    EXPECT_TRUE(manager().returnPosition.positionEquals(from, 1e-3f));
    EXPECT_TRUE(manager().returnOrientation.equals(Ogre::Quaternion::IDENTITY, Ogre::Radian(1e-4f)));
    EXPECT_TRUE(manager().travelDone);

    // Out of a secondary level: back at the return pose that the entry wrote.
    (*areas)->areas[3].currentLevel = 1;
    ASSERT_TRUE((*areas)->isCurrentLevelSecondary());
    manager().returnPosition = Ogre::Vector3(0.0f, 0.0f, -200.0f);
    unit->setPosition(Ogre::Vector3(500.0f, 0.0f, 0.0f));
    manager().travelToArea(unit.get(), -1, 0);
    unit->getPosition(landed);
    EXPECT_TRUE(landed.positionEquals(Ogre::Vector3(0.0f, 0.0f, -200.0f), 1e-3f));
    EXPECT_EQ((*areas)->currentArea, 3);
    EXPECT_FALSE((*areas)->isCurrentLevelSecondary());
    EXPECT_TRUE(manager().returnPosition.positionEquals(Ogre::Vector3(500.0f, 0.0f, 0.0f), 1e-3f));
    std::remove(goalsPath.c_str());
}

TEST_F(GatePassageTest, ALimbusPassageShowsThePlanetsDuringTheFlightAndHidesThemAfter)
{
    HeldSingleton<PlanetManager> planets;
    planets->readPlanets(PlanetManager::planetsPath);
    ASSERT_FALSE(planets->getPool().getActive().empty());
    planets->hidePlanets();
    const auto allShown = [&](float alpha) {
        for (const auto& entry : planets->getPool().getActive())
            if (std::fabs(entry.object->getBodyAlpha() - alpha) > 1e-4f)
                return false;
        return true;
    };
    ASSERT_TRUE(allShown(0.0f));
    (*areas)->areas = {Area(Ogre::ColourValue::White, true), Area(), Area()};
    (*areas)->currentArea = 0;
    // Far enough that the camera flies from the gate to the landing at the level's start.
    Gate* exit = gate(0, Ogre::Vector3(0.0f, 0.0f, 5000.0f), 0, 0);
    touch(exit, unit.get());
    realFrames(exit, 75);
    ASSERT_EQ(exit->travelPhase, 2);
    realFrames(exit, 1);
    ASSERT_EQ(exit->travelPhase, 3);
    realFrames(exit, 1);
    EXPECT_TRUE(allShown(1.0f));
    // The camera flies along the graphics manager's route animator.
    ASSERT_NE(graphics->routeAnimator, nullptr);
    EXPECT_TRUE(graphics->routeAnimator->isBusy());
    // The flight is over (the presenter's event ends the passage): the planets are hidden again.
    realFrames(exit, 300);
    EXPECT_NE(exit->travelPhase, 3);
    EXPECT_TRUE(allShown(0.0f));
    (*areas)->areas.clear();
}
