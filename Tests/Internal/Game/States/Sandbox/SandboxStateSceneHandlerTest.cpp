#include "Game/States/Sandbox/SandboxStateSceneHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
using Names = std::vector<std::string>;

// A scene comes with the scenes it stands on, in building order; the world managers of the
// field are built before the ship whose loop they fly.
TEST(SandboxStateSceneHandlerTest, ASceneComesWithTheScenesItNeeds)
{
    struct Case
    {
        const char* name;
        Names shown;
    };
    const Case cases[] = {
        {"Bodies", {"Bodies"}},
        {"Element", {"Element"}},
        {"Field", {"Field", "Element"}},
        {"Physics", {"Element", "Physics"}},
        {"Flight", {"Field", "Element", "Flight"}},
        {"pilot", {"Field", "Element", "Flight", "Pilot"}},
        {"Levels", {"Field", "Element", "Flight", "Levels"}},
        {"Gate", {"Field", "Element", "Gate"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SandboxStateSceneHandler::selectScenes(c.name), c.shown);
    }
}

// The arsenal's shows take the field's world managers without the field, whose asteroids and
// effects would crowd their targets; every other run shows the field it builds.
TEST(SandboxStateSceneHandlerTest, TheArsenalShowsRunWithoutTheField)
{
    const std::pair<const char*, bool> cases[] = {{"Arsenal", false}, {"toolkit", false}, {"Flight", true},
                                                  {"Field", true},    {"", true},         {"Nowhere", true}};
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(SandboxStateSceneHandler::showsFieldFor(name), shown) << name;
}

TEST(SandboxStateSceneHandlerTest, NoNameOrAnUnknownOneShowsEveryScene)
{
    const Names all = SandboxStateSceneHandler::getSceneNames();
    EXPECT_EQ(SandboxStateSceneHandler::selectScenes(""), all);
    EXPECT_EQ(SandboxStateSceneHandler::selectScenes("Nowhere"), all);
    // Every scene a scene needs is in the table and built before the scenes that need it, the
    // field excepted (its ship is handed to it once built).
    for (const std::string& name : all)
    {
        SCOPED_TRACE(name);
        const Names shown = SandboxStateSceneHandler::selectScenes(name);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), name == "Field" ? "Element" : name);
    }
}
}
