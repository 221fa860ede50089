#pragma once
// The fixture of the tests that run the record saves in processes of their own: a scratch folder
// for the slot's files and pictures, the local clock held, and the score manager and a one-area
// catalogue the backups capture from (a forked process takes them with it).

#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/ScoreManager.h"
#include "Internal/Game/Rules/RecordTestSupport.h"
#include "Internal/GameEngine/Support/HeldSingleton.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class RecordFolderTest : public ::testing::Test
{
protected:
    explicit RecordFolderTest(const std::string& name) : scratch(name) {}
    void SetUp() override { catalogue->areas = {Area(Ogre::ColourValue::White, false, "10")}; }

    void emptyFolder()
    {
        std::filesystem::remove_all(scratch.path);
        std::filesystem::create_directories(scratch.path);
    }

    ScratchFolder scratch;
    FixedDateTime now{2024, 4, 17, 9, 0, 0};
    HeldSingleton<ScoreManager> score;
    HeldSingleton<AreaCatalogue> catalogue;
};
