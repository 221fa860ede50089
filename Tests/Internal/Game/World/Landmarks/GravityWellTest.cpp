// Black holes and planets on the shared window: the rings' draws and fades, the black hole's
// pull affector, the zone's enter and leave rules, the veils and warning intervals by camera
// distance, the swallowing contact, the manager's reuse; the planets file with its one sun, the
// coronas' spread, the atmosphere's enter, leave and affector rules; the player pool.

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Players/ComputerPlayer.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "Game/Units/Players/PlayerManager.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/World/Fields/Affector.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Landmarks/BlackHole.h"
#include "Game/World/Landmarks/BlackHoleManager.h"
#include "Game/World/Landmarks/BlackHoleZone.h"
#include "Game/World/Landmarks/GravityWell.h"
#include "Game/World/Landmarks/Planet.h"
#include "Game/World/Landmarks/PlanetManager.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Managers/MarkerRegistry.h"
#include "GameEngine/Managers/NotificationLog.h"
#include "GameEngine/Physics/Component.h"

#include "Internal/Game/World/ElementTestSupport.h"
#include "Support/TestPaths.h"

#include <cstdio>
#include <memory>
#include <string>

namespace
{
// Creates the singleton only when none stands yet and returns true only if this call made it. The
// fixture keeps that answer in a flag, so TearDown destroys what SetUp created and leaves an
// instance that was already there to its owner.
template <typename T> bool createMissing()
{
    if (Singleton<T>::instance)
        return false;
    Singleton<T>::create();
    return true;
}

// Gives the tests one human unit, registered as the player's, and a camera at the origin, with
// both managers ready to fill. Unit and camera move separately: place() shifts the unit alone,
// while veil strength follows the camera, so a test can change one and hold the other still.
// Nothing here runs by itself; the tests call the updates by hand.
class GravityWellTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        ownsMarkerRegistry = createMissing<MarkerRegistry>();
        Singleton<SessionManager>::create();
        Singleton<AffectorManager>::create();
        ownsBackdrop = createMissing<AltarBackdrop>();
        ownsLog = createMissing<NotificationLog>();
        // The unit starts at the far point, so a well placed near the origin does not hold it
        // until a test moves it.
        unit = std::make_unique<UnitHuman>(&human, fixture("CompoundSystems.xml"), &far, &Ogre::Quaternion::IDENTITY);
        unit->enableSimulation(true);
        unit->clearCollisionFlags();
        // Registered as a bare pointer; the fixture's unique_ptr remains the owner.
        Singleton<SessionManager>::instance->playerUnit = unit.get();
        // Puts the camera at the origin. The veil checks rely on it: a well whose centre lies on
        // the z axis at a distance equal to its scale has its surface exactly at the camera.
        rig->mount->applyPose(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    }
    void TearDown() override
    {
        // Wells go first, then the unit, and the singletons last, so that destructors still find
        // the managers they were built with. The singletons are then taken down in the reverse
        // order of their creation.
        blackHoles.reset();
        planets.reset();
        unit.reset();
        if (ownsLog)
            Singleton<NotificationLog>::destroy();
        if (ownsBackdrop)
            Singleton<AltarBackdrop>::destroy();
        Singleton<AffectorManager>::destroy();
        Singleton<SessionManager>::destroy();
        if (ownsMarkerRegistry)
            Singleton<MarkerRegistry>::destroy();
        WorldTest::TearDown();
    }
    void place(const Ogre::Vector3& where) { unit->setPosition(where); }
    // Reads the planets of the text from a file of the name, written for the read only.
    void readPlanetsText(const std::string& text, const std::string& name)
    {
        const std::string path = temporaryPath(name).string();
        FILE* file = std::fopen(path.c_str(), "w");
        // A fatal assertion in a helper returns only from the helper, not from the test. Callers
        // therefore wrap this in ASSERT_NO_FATAL_FAILURE, or they would go on with no planets
        // read.
        ASSERT_NE(file, nullptr);
        std::fputs(text.c_str(), file);
        // Closing flushes the buffered text; the reader opens the file by path and could otherwise
        // find it empty or cut short.
        std::fclose(file);
        planets->readPlanets(path);
        std::remove(path.c_str());
    }
    float veilAlpha() const { return rig->veil->getAlpha(); }

    // Declared before the unit, as is the far point, because the unit is built from their
    // addresses and members are destroyed in reverse order.
    HumanPlayer human{"Tester", 0, 0, 0, 0};
    Ogre::Vector3 far{0.0f, 0.0f, 100000.0f};
    std::unique_ptr<UnitHuman> unit;
    std::unique_ptr<BlackHoleManager> blackHoles = std::make_unique<BlackHoleManager>();
    std::unique_ptr<PlanetManager> planets = std::make_unique<PlanetManager>();
    bool ownsMarkerRegistry = false;
    bool ownsBackdrop = false;
    bool ownsLog = false;
};

// A planet entry of scale 200 whose one spheroid hull shows the mesh at z, with the attributes of
// its "PlanetData".
std::string planetEntry(const std::string& mesh, const std::string& z, const std::string& planetData)
{
    // X and Y stay 0, so the planet sits on the z axis and its distance from a camera at the
    // origin is simply z. The attribute text goes in as it is, so the caller must supply the
    // quotes around its values.
    return "<PLANET><GENERAL InitialScaleX=\"200\" InitialScaleY=\"200\" InitialScaleZ=\"200\" />"
           "<HULL Number=\"1\"><Hull HullType=\"0\">"
           "<ObjectData ModelFileName=\"" + mesh + "\" PositionX=\"0\" PositionY=\"0\" PositionZ=\"" + z + "\" />"
           "<PhysicalObjectData CollisionModelFileName=\"SPHEROID\" ObjectMaterial=\"2\" ObjectMass=\"0\" />"
           "<AliveObjectData ObjectMaximumLife=\"1000\" /><ComponentData HullIndexParent=\"-1\" />"
           "</Hull></HULL><PlanetData " + planetData + " /></PLANET>";
}

BlackHole* makeHole(BlackHoleManager& manager, const Ogre::Vector3& where)
{
    return manager.createBlackHole(where, Ogre::Quaternion::IDENTITY, Ogre::ColourValue(0.4f, 0.2f, 0.8f, 1.0f));
}
}

TEST_F(GravityWellTest, BlackHoleHoldsAFollowingPullAndReleasesItOnRestart)
{
    BlackHole* hole = makeHole(*blackHoles, Ogre::Vector3(0.0f, 0.0f, 2000.0f));
    ASSERT_NE(hole, nullptr);
    EXPECT_FLOAT_EQ(hole->getLargestScale(), 100.0f);
    // Kept from before the restart, because afterwards the hole no longer leads to this affector.
    Affector* first = hole->getAffector();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getFollowed(), hole);
    EXPECT_FALSE(hole->isSwallowable());
    // A hit of 50 must come back as 0.
    EXPECT_FLOAT_EQ(hole->applyHit(nullptr, 50.0f, nullptr, nullptr, 0), 0.0f);

    // A restart while the affector still lives lets it go before taking another.
    hole->start();
    EXPECT_EQ(first->getFollowed(), nullptr);
    // The first affector now follows nothing and this one follows the hole, so the two cannot be
    // the same object.
    ASSERT_NE(hole->getAffector(), nullptr);
    EXPECT_EQ(hole->getAffector()->getFollowed(), hole);
    hole->destroy(false);
    EXPECT_EQ(hole->getAffector(), nullptr);
}

TEST_F(GravityWellTest, RingsLaunchAtMostOncePerTenthAndFadeOverTwoSeconds)
{
    BlackHole* hole = makeHole(*blackHoles, Ogre::Vector3(0.0f, 0.0f, 2000.0f));
    ASSERT_NE(hole, nullptr);
    // The spin is driven in two ways below: through the hole's own visual update, then directly,
    // which takes chance and frame timing out of the fade checks.
    BlackHoleSpin* spin = hole->getSpin();
    ASSERT_EQ(spin->rings.size(), 10u);
    EXPECT_EQ(spin->countActive(), 0u);

    // A second of 10 ms frames makes at most ten draws.
    for (int frame = 0; frame < 100; ++frame)
    {
        advance(10);
        hole->updateVisuals();
    }
    EXPECT_LE(spin->countActive(), 10u);

    // Makes the rings idle again, so the single launch below takes the front ring, the one
    // examined from here on.
    spin->reset();
    spin->launch();
    ASSERT_EQ(spin->countActive(), 1u);
    ModelObject* model = spin->rings.front().models.front();
    EXPECT_FLOAT_EQ(model->getAlpha(), 1.0f);
    EXPECT_LT(std::abs(model->getNodePosition().y), 0.8f);
    // Half a second of a two second life is a progress of 0.5 / 2 = 0.25, and the alpha is what
    // remains: 1 - 0.25 = 0.75. Three more such steps bring the progress to 1 and the ring goes
    // idle.
    clock->renderStepSeconds = 0.5f;
    spin->update();
    EXPECT_NEAR(spin->rings.front().progress, 0.25f, 1e-5f);
    EXPECT_NEAR(model->getAlpha(), 0.75f, 1e-5f);
    for (int step = 0; step < 3; ++step)
        spin->update();
    EXPECT_TRUE(spin->rings.front().idle);

    // With every ring turning a launch does nothing.
    for (int ring = 0; ring < 12; ++ring)
        spin->launch();
    // Twelve launches were asked of ten idle rings; the last two found none free.
    EXPECT_EQ(spin->countActive(), 10u);
}

TEST_F(GravityWellTest, ZoneCountsUnitsInAndOutAndDarkensByCameraDistance)
{
    // The camera stays at the origin; the black hole's surface (scale 100) touches it.
    const Ogre::Vector3 centre(0.0f, 0.0f, 100.0f);
    BlackHole* hole = makeHole(*blackHoles, centre);
    ASSERT_NE(hole, nullptr);
    BlackHoleZone* zone = hole->getZone();
    // With scale 100 the edge lies 500 from the centre, so 499 is just inside and 501, further
    // down, just outside.
    place(centre + Ogre::Vector3(499.0f, 0.0f, 0.0f));
    // Updated twice without moving: a unit that stays inside must be counted once, not once per
    // update.
    zone->update();
    zone->update();
    EXPECT_EQ(zone->insideCount, 1);
    EXPECT_TRUE(unit->isInsideBlackHole(hole));
    // The camera is 100 from the centre, exactly on the surface, so nearness is 0 and the black
    // hole's veil is at its full 0.6.
    EXPECT_NEAR(veilAlpha(), 0.6f, 1e-4f);
    EXPECT_NEAR(zone->nearness, 0.0f, 1e-4f);

    // Only the unit moves. The camera is still at the surface, so the veil falling to 0 below
    // comes from the unit leaving and not from the camera's distance.
    place(centre + Ogre::Vector3(501.0f, 0.0f, 0.0f));
    zone->update();
    EXPECT_EQ(zone->insideCount, 0);
    EXPECT_FALSE(unit->isInsideBlackHole(hole));
    // Leaving takes the darkening away.
    EXPECT_FLOAT_EQ(veilAlpha(), 0.0f);

    // Life gone: out at once, wherever the unit is.
    place(centre + Ogre::Vector3(10.0f, 0.0f, 0.0f));
    zone->update();
    EXPECT_EQ(zone->insideCount, 1);
    // The unit stays 10 from the centre, deep inside, so only its lost life can explain the count
    // dropping.
    unit->setLife(0.0f);
    zone->update();
    EXPECT_EQ(zone->insideCount, 0);
}

TEST_F(GravityWellTest, VeilAndWarningRunFromSurfaceToEdge)
{
    struct Case
    {
        float t;
        float blackHoleAlpha;
        float planetAlpha;
        float interval;
    };
    // The parameter t runs from 0 at the surface to 1 at the edge. The interval grows linearly in
    // seconds, 0.2 + 1.5t, which gives 0.95 halfway. The black hole's alpha does not: halfway it
    // is 0.1, where a straight line from 0.6 to 0 would give 0.3.
    const Case cases[] = {{0.0f, 0.6f, 1.0f, 0.2f}, {0.5f, 0.1f, 0.5f, 0.95f}, {1.0f, 0.0f, 0.0f, 1.7f}};
    for (const Case& c : cases)
    {
        EXPECT_NEAR(BlackHoleZone::veilAlpha(c.t), c.blackHoleAlpha, 1e-5f) << c.t;
        EXPECT_NEAR(GravityWell::warningInterval(c.t), c.interval, 1e-5f) << c.t;
    }
    // The warning beats only once more than the interval has passed.
    uint32_t last = clock->gameMs;
    // At t = 0 the interval is 0.2 s, or 200 ms. Exactly 200 ms is not yet enough; the 201st
    // beats.
    advance(200);
    EXPECT_FALSE(GravityWell::beat(last, 0.0f));
    advance(1);
    EXPECT_TRUE(GravityWell::beat(last, 0.0f));
    // A beat moves the stored time up to now, so the next interval is measured from here. A
    // refused beat leaves it alone: below, 1700 ms are refused and one more millisecond is enough.
    EXPECT_EQ(last, clock->gameMs);
    advance(1700);
    EXPECT_FALSE(GravityWell::beat(last, 1.0f));
    advance(1);
    EXPECT_TRUE(GravityWell::beat(last, 1.0f));
}

TEST_F(GravityWellTest, TouchingSwallowsOnlySwallowableMainHullsWithLife)
{
    BlackHole* hole = makeHole(*blackHoles, Ogre::Vector3(0.0f, 0.0f, 2000.0f));
    ASSERT_NE(hole, nullptr);
    TestElement rock;
    rock.clearCollisionFlags();
    Component* main = rock.getMainHull();
    ASSERT_NE(main, nullptr);
    // The second hull: a contact that counts but swallows nothing.
    EXPECT_EQ(hole->onContact(nullptr, &rock, nullptr, Ogre::Vector3::ZERO), 1);
    EXPECT_TRUE(rock.isAlive());
    // Human units are left alone by a black hole.
    EXPECT_EQ(hole->onContact(nullptr, unit.get(), unit->getMainHull()->getShape(), Ogre::Vector3::ZERO), 1);
    EXPECT_TRUE(unit->isAlive());
    // The same rock and the same call as before, now with the main hull's shape: that alone turns
    // a harmless contact into a swallowing one.
    EXPECT_EQ(hole->onContact(nullptr, &rock, main->getShape(), Ogre::Vector3::ZERO), 1);
    EXPECT_FALSE(rock.isAlive());
    Ogre::ColourValue colour;
    rock.getColour(colour);
    EXPECT_EQ(colour, Ogre::ColourValue::White);

    // Without contact response the contact does not count.
    TestElement ghost;
    ghost.setNoContactResponse();
    EXPECT_EQ(hole->onContact(nullptr, &ghost, nullptr, Ogre::Vector3::ZERO), 0);
}

TEST_F(GravityWellTest, ASecondBlackHoleReusesAFreeOneWithoutScalingAgain)
{
    BlackHole* hole = makeHole(*blackHoles, Ogre::Vector3(0.0f, 0.0f, 2000.0f));
    ASSERT_NE(hole, nullptr);
    blackHoles->getPool().release(hole, BlackHoleManager::typeId);
    // A scale of 40 serves as a mark. A new or rescaled hole would read 100, as a first one does,
    // so finding 40 afterwards shows that the released object came back untouched.
    hole->setScale(Ogre::Vector3(40.0f));
    BlackHole* again = makeHole(*blackHoles, Ogre::Vector3(0.0f, 0.0f, 3000.0f));
    EXPECT_EQ(again, hole);
    EXPECT_FLOAT_EQ(again->getLargestScale(), 40.0f);
    EXPECT_EQ(blackHoles->getPool().getActive().size(), 1u);
}

TEST_F(GravityWellTest, PlanetsFileHoldsOneSunAndSpreadsItsCoronas)
{
    planets->readPlanets(PlanetManager::planetsPath);
    // A reference to the pool's own list, so the loops after hiding and showing read its current
    // state.
    const auto& active = planets->getPool().getActive();
    ASSERT_GE(active.size(), 3u);
    EXPECT_EQ(planets->getPlanetSizes().size(), active.size());
    int suns = 0;
    for (size_t index = 0; index < active.size(); ++index)
    {
        const Planet* planet = static_cast<const Planet*>(active[index].object);
        // Sizes and active entries run in parallel: the same index must mean the same planet in
        // both.
        EXPECT_FLOAT_EQ(planets->getPlanetSizes()[index], planet->getLargestScale());
        if (active[index].typeId != PlanetManager::sunType)
        {
            EXPECT_EQ(active[index].typeId, PlanetManager::planetType);
            continue;
        }
        ++suns;
        EXPECT_TRUE(planet->isUsedAsSun());
        EXPECT_FALSE(planet->hasContactResponse());
        EXPECT_TRUE(planet->isSimulationDisabled());
        ASSERT_GT(planet->getCoronaCount(), 0);
        ASSERT_NE(planet->getSunCortex(), nullptr);
        // Phases are spread evenly as i / n. Four coronas, for instance, would stand at 0, 0.25,
        // 0.5 and 0.75, so 1 is never reached.
        const float n = static_cast<float>(planet->getCoronaCount());
        for (size_t i = 0; i < planet->getCoronaPhases().size(); ++i)
            EXPECT_NEAR(planet->getCoronaPhases()[i], static_cast<float>(i) / n, 1e-6f);
    }
    EXPECT_EQ(suns, 1);

    // Hiding keeps the sun solid-less as it was and makes the planets pass-through.
    planets->hidePlanets();
    for (const auto& entry : active)
        EXPECT_FALSE(entry.object->hasContactResponse());
    planets->showPlanets();
    // Showing must not simply switch contacts on everywhere: planets respond again, while the sun
    // stays without contact response.
    for (const auto& entry : active)
        EXPECT_EQ(entry.object->hasContactResponse(), entry.typeId == PlanetManager::planetType);
    planets->clear();
    EXPECT_TRUE(planets->getPlanetSizes().empty());
    EXPECT_EQ(planets->getMeanPosition(), Ogre::Vector3::ZERO);
}

TEST_F(GravityWellTest, AtmosphereVeilsEntersLeavesAndTakesItsAffectorOnce)
{
    // The planet has scale 200 and its centre at z = 200. Its thresholds from the centre are
    // therefore 1200 for entering the atmosphere and 5200 for the affector, and the distances
    // below are picked on either side of them.
    ASSERT_NO_FATAL_FAILURE(readPlanetsText(
        "<PLANETS Number=\"2\">" +
            planetEntry("gaia.mesh", "200", R"(AtmosphereRGBX="0.2" AtmosphereRGBY="0.4" AtmosphereRGBZ="0.8")") +
            "<PLANET><GENERAL /></PLANET></PLANETS>",
        "GravityWellPlanets.xml"));
    // The entry without "PlanetData" is skipped.
    ASSERT_EQ(planets->getPool().getActive().size(), 1u);
    Planet* planet = static_cast<Planet*>(planets->getPool().getActive().front().object);
    EXPECT_EQ(planet->getCoronaCount(), 0);
    EXPECT_EQ(planet->getSunCortex(), nullptr);
    const Ogre::Vector3 centre(0.0f, 0.0f, 200.0f);

    // Far away: no affector.
    planet->updateVisuals();
    EXPECT_EQ(planet->getAffector(), nullptr);

    // Within size + 5000 the affector comes; within size + 1000 the unit enters.
    place(centre + Ogre::Vector3(3000.0f, 0.0f, 0.0f));
    planet->updateVisuals();
    // At 3000 the unit is inside 5200 but outside 1200, so the pull is there before the unit
    // counts as inside. The pointer is kept to show later that the same affector is held and then
    // returned.
    Affector* affector = planet->getAffector();
    ASSERT_NE(affector, nullptr);
    EXPECT_EQ(planet->getUnitsInside(), 0);
    place(centre + Ogre::Vector3(1100.0f, 0.0f, 0.0f));
    planet->updateVisuals();
    EXPECT_EQ(planet->getAffector(), affector);
    EXPECT_EQ(planet->getUnitsInside(), 1);
    EXPECT_TRUE(unit->isInPlanetField(planet));
    // The camera at the origin sits on the surface (size 200): the veil is full.
    EXPECT_NEAR(planet->getDepth(), 0.0f, 1e-4f);
    EXPECT_NEAR(veilAlpha(), 1.0f, 1e-4f);

    // Within the surface of a planet that still responds to contacts: never destroyed here.
    place(centre + Ogre::Vector3(50.0f, 0.0f, 0.0f));
    planet->updateVisuals();
    // At 50 the unit is well below the surface at 200, yet it lives because the planet's contact
    // response is still on. The star test uses the same distance with contacts off and gets the
    // opposite result.
    EXPECT_TRUE(unit->isAlive());
    EXPECT_EQ(planet->getUnitsInside(), 1);

    // Out of the atmosphere, then far away: the affector goes back once.
    place(centre + Ogre::Vector3(1300.0f, 0.0f, 0.0f));
    // At 1300 the unit is past 1200 and leaves the atmosphere. The camera has not moved from the
    // surface, so the cleared veil is due to the leaving.
    planet->updateVisuals();
    EXPECT_EQ(planet->getUnitsInside(), 0);
    EXPECT_FALSE(unit->isInPlanetField(planet));
    EXPECT_FLOAT_EQ(veilAlpha(), 0.0f);
    place(far);
    planet->updateVisuals();
    EXPECT_EQ(planet->getAffector(), nullptr);
    AffectorManager* affectors = Singleton<AffectorManager>::instance;
    EXPECT_TRUE(affectors->getPool().isFree(affector));
    // A second update at the same distance finds no affector to give back, and the one already
    // returned must stay free.
    planet->updateVisuals();
    EXPECT_TRUE(affectors->getPool().isFree(affector));
}

TEST_F(GravityWellTest, AStarThatLetsAUnitSinkInSwallowsItAndNotifies)
{
    ASSERT_NO_FATAL_FAILURE(readPlanetsText(
        "<PLANETS Number=\"1\">" + planetEntry("sun.mesh", "5000", R"(NumberOfCoronas="2")") + "</PLANETS>",
        "GravityWellStar.xml"));
    ASSERT_EQ(planets->getPool().getActive().size(), 1u);
    Planet* star = static_cast<Planet*>(planets->getPool().getActive().front().object);
    ASSERT_EQ(star->getCoronas().size(), 2u);
    // Two coronas give the phases 0 / 2 = 0 and 1 / 2 = 0.5.
    EXPECT_NEAR(star->getCoronaPhases()[1], 0.5f, 1e-6f);
    const Ogre::Vector3 centre(0.0f, 0.0f, 5000.0f);
    // The unit has to enter first, at 500 from the centre and within the 1200 limit, so that the
    // swallowing below has a membership and a count to undo.
    place(centre + Ogre::Vector3(500.0f, 0.0f, 0.0f));
    star->updateVisuals();
    ASSERT_TRUE(unit->isInPlanetField(star));
    // Hidden planets let bodies through: a unit that sinks in is swallowed by the atmosphere, and
    // its camera's veil clears.
    planets->hidePlanets();
    // The camera is brought from the origin, 5000 away, to 300 from the centre, 100 above the
    // surface. Without a strong veil first, finding it at 0 later would prove nothing.
    rig->mount->applyPose(centre + Ogre::Vector3(300.0f, 0.0f, 0.0f), Ogre::Quaternion::IDENTITY);
    star->updateVisuals();
    ASSERT_GT(veilAlpha(), 0.5f);
    // Below the surface at 200 with contacts off. This one update must end the unit's life, take
    // it out of the field and clear the veil, although the camera stays close.
    place(centre + Ogre::Vector3(50.0f, 0.0f, 0.0f));
    star->updateVisuals();
    EXPECT_FALSE(unit->isAlive());
    EXPECT_FALSE(unit->isInPlanetField(star));
    EXPECT_EQ(star->getUnitsInside(), 0);
    EXPECT_FLOAT_EQ(veilAlpha(), 0.0f);
    const NotificationLog::Entry& entry = Singleton<NotificationLog>::instance->entries[Planet::swallowNotification];
    EXPECT_TRUE(entry.shown);
    EXPECT_EQ(entry.titleText, Planet::swallowTitleText);
    EXPECT_EQ(entry.dataText, Planet::swallowDataText);
}

// Needs no world, so it does not use the fixture.
TEST(PlayerManagerTest, CountsHumanPlayersAndDeletesThemAll)
{
    PlayerManager players;
    // Both players go in under the same type id, 0, so the human count must come from the players
    // themselves. The test keeps no pointer to either and leaves their removal to clear().
    players.getPool().add(new ComputerPlayer("Adversary", 1, 1, 1), 0);
    players.getPool().add(new HumanPlayer("Human", 0, 0, 0, 0), 0);
    EXPECT_EQ(players.countHumanPlayers(), 1);
    // Both updates run while a computer and a human player are present; they are only expected to
    // return.
    players.update();
    players.updateFrame();
    players.clear();
    EXPECT_EQ(players.countHumanPlayers(), 0);
}
