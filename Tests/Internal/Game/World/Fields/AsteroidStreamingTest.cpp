// The asteroid field around a flying player ship: the altar backdrop follows the ship's position
// and heading, and the field puts what falls behind back ahead of the ship, whichever way it flies.

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/World/Fields/Asteroid.h"
#include "Game/World/Fields/AsteroidManager.h"
#include "Internal/Game/Units/UnitTestSupport.h"

namespace
{
class AsteroidStreamingTest : public UnitWorldTest
{
};
}

TEST_F(AsteroidStreamingTest, AsteroidsLeftBehindComeBackAheadOfTheShipsFlight)
{
    createShell<AsteroidManager>();
    AsteroidManager* field = Singleton<AsteroidManager>::instance;
    AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
    auto ship = std::make_unique<UnitHuman>(human, unitFile("Ship.xml"), nullptr, nullptr);
    session->playerUnit = ship.get();
    backdrop->attachToScene();
    backdrop->update();
    field->populate(30, 2000.0f, 10.0f, 10.0f);

    // The ship has flown 5000 units along -X and -Z (the world's +Z lies behind it).
    const Ogre::Vector3 heading = Ogre::Vector3(-1.0f, 0.0f, -1.0f).normalisedCopy();
    ship->setPosition(heading * 5000.0f);
    ship->setLinearVelocity(heading * 15.0f);
    backdrop->update();
    EXPECT_TRUE(backdrop->getFollowedPoint().positionEquals(heading * 5000.0f, 0.01f));
    EXPECT_TRUE(backdrop->getHeading().directionEquals(heading, Ogre::Degree(0.1f)));
    field->stream();
    for (size_t size = 0; size < 3; ++size)
        for (const auto& entry : field->getPools()[size].getActive())
        {
            Ogre::Vector3 p;
            entry.object->getPosition(p);
            const Ogre::Vector3 d = p - backdrop->getFollowedPoint();
            // Inside the square cone of half-width 0.5 around the heading.
            EXPECT_GT(d.normalisedCopy().dotProduct(heading), 0.8f) << "size " << size << " at " << d;
        }
    session->playerUnit = nullptr;
}
