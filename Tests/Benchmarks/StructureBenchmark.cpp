// Cost of structures per 0.01 s logic step: 20 copies of the test structure
// (XML/TestLevels/Structure0.xml: eight hulls, four movable links that detach, move and re-merge
// their hull every step, two rigid links, two soft-body ropes of 8 and 21 nodes, a cloth link),
// spread apart so that the copies do not touch. Measured: the links' logic step alone, the world
// step with the ropes, and both together, each against the yardstick of the same hulls stepped in
// the world with every link rigidly connected and no rope. Hulls join only with scene nodes, so
// the benchmark starts the graphics manager (a display is needed: run under Xvfb).
// Run in a Release build, from anywhere (it reads the meshes through the game's Bin/ folder):
// StructureBenchmark [steps] [fixture path]

#include "BenchmarkData.h"
#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/MarkerRegistry.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/ComponentOwner.h"
#include "GameEngine/Physics/Hull.h"
#include "GameEngine/Physics/Link.h"
#include "GameEngine/Physics/LinkSet.h"
#include "GameEngine/Physics/Structure.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int copies = 20;
constexpr float stepSeconds = 0.01f;

class BenchOwner : public ComponentOwner
{
public:
    int onContact(btCollisionShape*, ContactElement*, btCollisionShape*, const Ogre::Vector3&) override { return 1; }
    ContactElement* getRootOwner() override { return this; }
    int getCollisionGroup() const override { return 1; }
    bool isUnitOrProjectile() const override { return false; }
    Structure* getStructure() override { return structure.get(); }

    std::unique_ptr<Structure> structure;
};

enum class Mode
{
    yardstick, // links rigidly connected, no ropes, no link step
    links,     // the links' logic step (movable links re-merge), no ropes
    ropes,     // the ropes in the world, no link step
    both
};

const char* name(Mode mode)
{
    switch (mode)
    {
    case Mode::yardstick:
        return "yardstick";
    case Mode::links:
        return "links";
    case Mode::ropes:
        return "ropes";
    default:
        return "links+ropes";
    }
}

// Milliseconds per logic step: structures' update plus the world step.
double run(Mode mode, int steps, XmlElement* root)
{
    Singleton<PhysicsManager>::create();
    Singleton<MarkerRegistry>::create();
    PhysicsManager& physics = *Singleton<PhysicsManager>::instance;
    std::vector<std::unique_ptr<BenchOwner>> owners;
    for (int i = 0; i < copies; ++i)
    {
        owners.push_back(std::make_unique<BenchOwner>());
        BenchOwner& owner = *owners.back();
        owner.structure = std::make_unique<Structure>(&owner, root);
        Structure& structure = *owner.structure;
        for (Hull* hull : structure.getHulls())
        {
            hull->enableSimulation(true);
            hull->clearCollisionFlags();
            hull->setAlpha(1.0f);
        }
        structure.reset();
        structure.setPosition(Ogre::Vector3(static_cast<float>(i % 5) * 40.0f, static_cast<float>(i / 5) * 40.0f, 0.0f));
        structure.getMainHull()->setAngularVelocity(Ogre::Vector3(0.0f, 0.4f, 0.0f));
        structure.setAllIterations(-1);
        if (mode == Mode::yardstick || mode == Mode::links)
            for (Link* link : structure.getLinkSet()->getLinks())
                if (link->getLinkType() == Link::ropeType)
                    link->disconnect(false);
    }
    const bool linkStep = mode == Mode::links || mode == Mode::both;
    const auto start = std::chrono::steady_clock::now();
    for (int step = 0; step < steps; ++step)
    {
        if (linkStep)
            for (auto& owner : owners)
                owner->structure->update();
        physics.stepSimulation(stepSeconds);
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / steps;
    // Check that the hulls were joined (with scene nodes) and the ropes hang.
    int attached = 0;
    for (auto& owner : owners)
        for (Hull* hull : owner->structure->getHulls())
            attached += hull->getParent() ? 1 : 0;
    std::printf("  (%s: %d hulls attached, rope mass %.3g)\n", name(mode), attached,
                owners.front()->structure->getLinkSet()->getRopeMass());
    owners.clear();
    Singleton<MarkerRegistry>::destroy();
    Singleton<PhysicsManager>::destroy();
    return ms;
}
}

int main(int argc, char** argv)
{
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const std::string path =
        argc > 2 ? std::string(argv[2]) : std::string(testPath(GAME_SOURCE_DIR)) + "/XML/TestLevels/Structure0.xml";
    if (!BenchmarkData::enterGameFolder("StructureBenchmark", {path, "../Configuration/Ogre/resources.cfg", "../Media/Generated/Meshes/cog0.mesh"}))
        return 1;
    Singleton<GameClock>::create();
    Singleton<DelayedFunctionQueue>::create();
    Singleton<GraphicsManager>::create();
    GraphicsManager& graphics = *Singleton<GraphicsManager>::instance;
    graphics.settingsPath = (std::filesystem::temp_directory_path() / "structure-benchmark-Graphics.xml").string();
    if (!graphics.startRenderThread())
    {
        std::fprintf(stderr, "StructureBenchmark: no graphics: %s\n", graphics.getStartFailure().c_str());
        return 1;
    }
    GameClock& clock = *Singleton<GameClock>::instance;
    clock.logicStepSeconds = stepSeconds;
    clock.renderIdle = true;
    XmlDocument document(path);
    XmlElement* root = document.loadFile(path) ? document.firstChildElement("TESTSTRUCTURE") : nullptr;
    if (!root)
    {
        std::fprintf(stderr, "StructureBenchmark: \"%s\" could not be read\n", path.c_str());
        Singleton<GraphicsManager>::destroy();
        return 1;
    }
    std::printf("%d copies of %s, %d steps of %.2f s\n", copies, path.c_str(), steps, stepSeconds);
    const double yardstick = run(Mode::yardstick, steps, root);
    for (Mode mode : {Mode::yardstick, Mode::links, Mode::ropes, Mode::both})
    {
        const double ms = mode == Mode::yardstick ? yardstick : run(mode, steps, root);
        std::printf("%-12s %8.3f ms per step   x%.2f\n", name(mode), ms, ms / yardstick);
    }
    Singleton<GraphicsManager>::destroy();
    Singleton<DelayedFunctionQueue>::destroy();
    Singleton<GameClock>::destroy();
    return 0;
}
