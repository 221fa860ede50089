// The stand-in drivers of the world managers: each table runs in its order, and the floating
// origin shifts only on render steps once the followed point lies beyond 1000 units, by minus
// that point, accumulating the world origin.

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/States/Sandbox/WorldDrivers.h"
#include "Game/World/Elements/PoolManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Checks the call order and the origin shift of WorldDrivers with managers that write their calls
// into one shared string. Each call appends a letter for the method and then the manager's name,
// so a whole sequence is compared as one text. The clock's renderStep and the backdrop's followed
// point are singletons that the test sets by hand to steer the shift.
struct RecordingManager : PoolManager
{
    RecordingManager(char name, std::string* log) : name(name), log(log) {}
    void update() override { *log += std::string("u") + name; }
    void updateFrame() override { *log += std::string("f") + name; }
    void clear() override { *log += std::string("c") + name; }
    char name;
    // Not owned; the string must outlive the managers, so the test declares it first.
    std::string* log;
};
}

TEST(WorldDriversTest, TablesRunInOrderAndTheOriginShiftsBeyondOneThousand)
{
    Singleton<GameClock>::create();
    Singleton<AltarBackdrop>::create();
    GameClock* clock = Singleton<GameClock>::instance;
    AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
    {
        std::string log;
        RecordingManager a('a', &log), d('d', &log), s('s', &log);
        WorldDrivers drivers;
        drivers.updateOrder = {&a, &d, &s};
        drivers.clearOrder = {&d, &a, &s};
        drivers.afterFrame = {[&] { log += "C"; }, [&] { log += "E"; }};
        drivers.resumeSteps = {[&] { log += "R"; }};
        Ogre::Vector3 shifted = Ogre::Vector3::ZERO;
        drivers.shiftSteps = {[&](const Ogre::Vector3& offset) {
            // The backdrop has to move with the shift, or its followed point would stay far away.
            backdrop->shiftOrigin(offset);
            shifted += offset;
        }};
        drivers.update();
        clock->renderStep = true;
        drivers.updateFrame();
        drivers.clear();
        drivers.resume();
        // Reads as ua ud us for the update, fa fd fs then C E for the frame, cd ca cs in the clear
        // table's own order, and R for the resume.
        EXPECT_EQ(log, "uaudusfafdfsCEcdcacsR");

        backdrop->place(Ogre::Vector3(1000.0f, 0.0f, 0.0f), Ogre::Vector3::ZERO);
        EXPECT_FALSE(drivers.shiftOriginIfFar()); // exactly 1000: stays
        // Neither coordinate passes 1000, but the length does: the root of 810000 + 250000 is
        // about 1030. The distance decides, not a single axis.
        const Ogre::Vector3 far(900.0f, 500.0f, 0.0f);
        backdrop->place(far, Ogre::Vector3::ZERO);
        clock->renderStep = false;
        drivers.updateFrame();
        EXPECT_EQ(shifted, Ogre::Vector3::ZERO); // only on render steps
        clock->renderStep = true;
        drivers.updateFrame();
        EXPECT_EQ(shifted, -far);
        EXPECT_EQ(drivers.getWorldOrigin(), -far);
        // The shift of (-900, -500, 0) brings the followed point back to zero.
        EXPECT_EQ(backdrop->getFollowedPoint(), Ogre::Vector3::ZERO);
    }
    Singleton<AltarBackdrop>::destroy();
    Singleton<GameClock>::destroy();
}
