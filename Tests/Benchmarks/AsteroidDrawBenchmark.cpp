// Draw cost of the asteroid field: 500 asteroids of the three sizes ahead of the camera, a tenth
// of them in their fade band, rendered frame after frame through the render thread as the game does.
// Per frame: the batches and triangles OGRE counted and the render thread's CPU time (from
// /proc/self/task/*/stat: the serial part of a frame on the software renderer, which moves far
// less with the machine's load than the wall-clock time). Beside them the same scene without the
// field, as the baseline: the field's own cost is the difference. Given a figures file, the run
// also prints its ratio to the figures kept there (the last build's, made the same way) and then
// keeps its own figures in it. Needs a display: run under xvfb-run in a Release build, pinned on
// a shared machine (taskset -c 4-7):
//   AsteroidDrawBenchmark [frames] [figures file]

#include "BenchmarkData.h"
#include "BenchmarkGraphics.h"
#include "BenchmarkThreads.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/World/Fields/Asteroid.h"
#include "Game/World/Fields/AsteroidFieldRules.h"
#include "Game/World/Fields/AsteroidManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/Scene.h"

#include <OgreCamera.h>
#include <OgreSceneManager.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace
{
constexpr int asteroidCount = 500;

struct DrawCost
{
    double batches = 0.0;
    double triangles = 0.0;
    double renderCpuMs = 0.0; // the render thread's CPU time per frame
    double drawMs = 0.0;      // the render thread's wall-clock time in renderOneFrame per frame
};

// Renders the frames as the main loop hands them over, one after the other.
DrawCost drawFrames(int frames, AsteroidManager* field)
{
    GameClock* clock = Singleton<GameClock>::instance;
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    auto frame = [&] {
        clock->gameMs += 10;
        clock->realMs += 10;
        clock->renderStep = true;
        if (field)
        {
            field->update();
            field->updateFrame();
        }
        graphics->renderFrame();
        graphics->syncWithRenderThread();
    };
    for (int warmUp = 0; warmUp < 20; ++warmUp)
        frame();
    DrawCost cost;
    const auto before = BenchmarkThreads::threadTicks();
    for (int index = 0; index < frames; ++index)
    {
        frame();
        const GraphicsManager::FrameCost& last = graphics->getLastFrameCost();
        cost.batches += last.batches;
        cost.triangles += last.triangles;
        cost.drawMs += last.drawMicroseconds / 1000.0;
    }
    const long long renderTicks = BenchmarkThreads::ticksSince(before).render;
    cost.batches /= frames;
    cost.triangles /= frames;
    cost.drawMs /= frames;
    cost.renderCpuMs = BenchmarkThreads::msPerFrame(renderTicks, frames);
    return cost;
}

// 500 asteroids in a cone of 25 degrees around the camera's view, each within the radius of its
// size; every tenth in its size's fade band (the asteroids fade with their distance from the
// followed point, the camera's place here).
void fillField(AsteroidManager& field, const Ogre::Camera& camera)
{
    RandomGenerator& random = RandomGenerator::shared();
    const Ogre::Vector3 eye = camera.getDerivedPosition();
    const Ogre::Vector3 ahead = camera.getDerivedDirection();
    const Ogre::Vector3 right = camera.getDerivedRight();
    const Ogre::Vector3 up = camera.getDerivedUp();
    const float spread = std::tan(Ogre::Degree(25.0f).valueRadians());
    for (int index = 0; index < asteroidCount; ++index)
    {
        const int size = index % 3;
        const float radius = field.getSizeRadius()[static_cast<size_t>(size)];
        const float distance = index % 10 == 9 ? random.uniform(0.91f, 0.99f) * radius : random.uniform(0.08f, 0.85f) * radius;
        const Ogre::Vector3 place = eye + ahead * distance + right * (random.uniform(-spread, spread) * distance) +
                                    up * (random.uniform(-spread, spread) * distance * 0.6f);
        field.loadAsteroid(size, (index / 3) % 3, place);
    }
}
}

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    const std::string figuresPath = argc > 2 ? argv[2] : "";
    if (!BenchmarkData::enterGameFolder("AsteroidDrawBenchmark", {AsteroidField::templatePath(0),
                                                                   AsteroidField::templatePath(1),
                                                                   AsteroidField::templatePath(2)}))
        return 1;
    // The same field every run: places, sizes and orientations come from the generator.
    GameClock* clock = BenchmarkGraphics::seededClock();
    GraphicsManager* graphics = BenchmarkGraphics::start("AsteroidDrawBenchmark");
    if (!graphics)
        return 1;
    Scene* scene = graphics->getCurrentScene();
    CameraRig* rig = scene ? scene->addCameraRig("AsteroidDrawBenchmark", 1) : nullptr;
    Ogre::SceneManager* sceneManager = scene ? scene->getSceneManager() : nullptr;
    if (!rig || !sceneManager || sceneManager->getCameras().empty())
    {
        std::fprintf(stderr, "AsteroidDrawBenchmark: no scene and camera to draw the field in\n");
        Singleton<GraphicsManager>::destroy();
        return 1;
    }
    Singleton<PhysicsManager>::create();
    Singleton<AltarBackdrop>::create();
    int status = 0;
    {
        const DrawCost empty = drawFrames(frames, nullptr);
        AsteroidManager field;
        fillField(field, *sceneManager->getCameras().begin()->second);
        // The new asteroids turn solid over the first physics steps (one placed inside another
        // vanishes) and fade in.
        for (int step = 0; step < 100; ++step)
        {
            clock->gameMs += 10;
            Singleton<PhysicsManager>::instance->stepSimulation(0.01f);
            field.update();
        }
        size_t count = 0;
        for (const ElementPool& pool : field.getPools())
            count += pool.getActive().size();
        if (count == 0)
        {
            std::fprintf(stderr, "AsteroidDrawBenchmark: no asteroid was built from the templates (see the log)\n");
            status = 1;
        }
        else
        {
            const DrawCost full = drawFrames(frames, &field);
            std::printf("%zu asteroids in the field: %.0f batches, %.0f triangles, render thread %.2f ms CPU per frame (%.2f ms in "
                        "drawing); without them %.0f batches, %.2f ms; the field adds %.0f batches and %.2f ms\n",
                        count, full.batches, full.triangles, full.renderCpuMs, full.drawMs, empty.batches,
                        empty.renderCpuMs, full.batches - empty.batches, full.renderCpuMs - empty.renderCpuMs);
            if (!figuresPath.empty())
            {
                std::ifstream last(figuresPath);
                double lastBatches = 0.0;
                double lastCpuMs = 0.0;
                if (last >> lastBatches >> lastCpuMs && lastBatches > 0.0 && lastCpuMs > 0.0)
                    std::printf("Against the figures in %s: batches %.2f x, render thread CPU %.2f x\n",
                                figuresPath.c_str(), full.batches / lastBatches, full.renderCpuMs / lastCpuMs);
                std::ofstream(figuresPath) << full.batches << ' ' << full.renderCpuMs << '\n';
            }
        }
        field.clear();
    }
    Singleton<AltarBackdrop>::destroy();
    Singleton<PhysicsManager>::destroy();
    Singleton<GraphicsManager>::destroy();
    Singleton<GameClock>::destroy();
    Singleton<RandomGenerator>::destroy();
    std::filesystem::remove(BenchmarkGraphics::settingsPath("AsteroidDrawBenchmark"));
    return status;
}
