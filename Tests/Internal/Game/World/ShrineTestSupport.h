#pragma once
// What the shrine tests share: the dungeon fixture's managers and shells (session, catalogue,
// goals, gates), the event presenter and the shrine manager, a catalogue of two areas with
// primary levels and mission groups for the wheels, and shrine files written for one test.

#include "Game/Presentation/EventPresenter.h"
#include "Game/World/Landmarks/Milestone.h"
#include "Game/World/Landmarks/Shrine.h"
#include "Game/World/Landmarks/ShrineManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"

#include "DungeonTestSupport.h"
#include "Support/TestPaths.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The hull every test shrine stands on, scale 2.
const char* const shrineHull = R"(<GENERAL InitialScaleX="2" InitialScaleY="2" InitialScaleZ="2" />
  <HULL Number="1"><Hull HullType="0"><ObjectData ModelFileName="shrine.mesh" />
    <PhysicalObjectData CollisionModelFileName="BOX" ObjectMaterial="2" ObjectMass="0" />
    <AliveObjectData ObjectMaximumLife="10" /><ComponentData HullIndexParent="-1" /></Hull></HULL>)";

class ShrineTest : public DungeonTest
{
protected:
    void SetUp() override
    {
        DungeonTest::SetUp();
        presenter = std::make_unique<HeldSingleton<EventPresenter>>();
        shrines = std::make_unique<HeldSingleton<ShrineManager>>();
        // Two areas of two primary levels each (the wheel's spokes), all complete.
        const Ogre::ColourValue red(0.9f, 0.2f, 0.1f, 1.0f);
        const Ogre::ColourValue blue(0.2f, 0.4f, 0.9f, 1.0f);
        (*areas)->areas = {{red, false, "11", {{false, false, "A0", ""}, {false, false, "A1", ""}}},
                           {blue, false, "11", {{false, false, "B0", ""}, {false, false, "B1", ""}}}};
        for (const char* goals : {"A0", "A1", "B0", "B1"})
        {
            MissionRun run;
            run.fileName = goals;
            run.records.resize(2);
            (*this->goals)->missionManager.runs.push_back(run);
        }
        clock->renderStepSeconds = 0.01f;
    }
    void TearDown() override
    {
        manager().clear();
        (*gates)->clear();
        for (const std::string& path : written)
            std::remove(path.c_str());
        shrines.reset();
        presenter.reset();
        DungeonTest::TearDown();
    }
    ShrineManager& manager() { return **shrines; }
    // A file of the test hull followed by the given blocks under the root, written for this test only.
    std::string writeShrine(const std::string& name, const std::string& blocks, const std::string& root = "SHRINE")
    {
        const std::string path = temporaryPath(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                                                    name + ".xml")
                                          .string();
        XmlDocument document;
        document.parse(("<" + root + ">" + shrineHull + blocks + "</" + root + ">").c_str());
        EXPECT_FALSE(document.error()) << name;
        EXPECT_TRUE(document.saveFile(path)) << name;
        written.push_back(path);
        return path;
    }
    // Frames of the shrine alone on the fake clock.
    void frames(Shrine& shrine, int count)
    {
        for (int frame = 0; frame < count; ++frame)
        {
            advance(10);
            clock->realMs += 10;
            shrine.updateVisuals();
        }
    }

    std::unique_ptr<HeldSingleton<EventPresenter>> presenter;
    std::unique_ptr<HeldSingleton<ShrineManager>> shrines;
    std::vector<std::string> written;
};
}
