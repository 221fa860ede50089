/*
 * Starts one graphics manager for the whole test process on first request and tears it down
 * through a gtest global environment once the tests have run. graphics() makes the clock, the
 * temporary folder and the manager as needed, and compositorController() builds on it. shutDown()
 * undoes these in reverse order, except for the folder, and a later call may start everything
 * afresh.
 */
#include "GraphicsTestEnvironment.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/OverlayManager.h"
#include "GameEngine/Managers/Subsystems/CompositorController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace
{
bool createdClock = false;
CompositorController* sharedController = nullptr;
std::string createdFolder;

class SharedGraphicsEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        // The manager goes before the folder, which holds its settings file.
        GraphicsTestEnvironment::shutDown();
        if (!createdFolder.empty())
        {
            std::error_code ignored;
            std::filesystem::remove_all(createdFolder, ignored);
        }
    }
};

// gtest takes ownership of the environment, so nothing here deletes it.
const bool registered = [] {
    ::testing::AddGlobalTestEnvironment(new SharedGraphicsEnvironment());
    return true;
}();
}

namespace GraphicsTestEnvironment
{
const std::string& temporaryFolder()
{
    static const std::string folder = [] {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("graphics-tests-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        // Copied to namespace scope so that TearDown can tell whether a folder was made without
        // making one.
        createdFolder = path.string();
        return path.string();
    }();
    return folder;
}

GraphicsManager* graphics()
{
    (void)registered;
    if (Singleton<GraphicsManager>::instance)
        return Singleton<GraphicsManager>::instance;
    if (!Singleton<GameClock>::instance)
    {
        Singleton<GameClock>::create();
        createdClock = true;
    }
    Singleton<GraphicsManager>::create();
    GraphicsManager* manager = Singleton<GraphicsManager>::instance;
    manager->settingsPath = temporaryFolder() + "/Graphics.xml";
    if (!manager->startRenderThread())
    {
        // Destroying the half-started manager lets the next call try again; a clock made above
        // stays until shutDown().
        ADD_FAILURE() << "graphics set-up failed: " << manager->getStartFailure();
        Singleton<GraphicsManager>::destroy();
        return nullptr;
    }
    // The fonts the set-up puts off until after the first frame are built at once: the tests see
    // them as a game does a few frames after its start.
    if (manager->overlayManager)
        manager->overlayManager->buildAllDeferredFonts();
    return manager;
}

CompositorController* compositorController()
{
    if (!sharedController && graphics())
        sharedController = new CompositorController();
    return sharedController;
}

void shutDown()
{
    delete sharedController;
    sharedController = nullptr;
    if (Singleton<GraphicsManager>::instance)
        Singleton<GraphicsManager>::destroy();
    // A clock that someone else made is left alone, and clearing the flag makes a repeated call
    // harmless.
    if (createdClock && Singleton<GameClock>::instance)
    {
        Singleton<GameClock>::destroy();
        createdClock = false;
    }
}
}
