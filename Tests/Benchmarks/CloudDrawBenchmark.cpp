// Draw cost of the cloud layer: its three shells of screen-sized blended billboards built around
// the camera from a fixed random sequence, rendered frame after frame through the render thread as
// the game does, and the same scene without them as the baseline. Per frame: the batches, the
// render thread's CPU time, the rasteriser threads' CPU time (llvmpipe: where the clouds' pixels
// cost) and the wall-clock time per frame, all from /proc/self/task/*/stat and the steady clock.
// The clouds do not move between frames (no logic step), so two builds draw the same pictures;
// given a picture name, the run also writes the last frame with the clouds as <name>.png, for
// comparing the look of two builds pixel by pixel. Needs a display: run under xvfb-run in a
// Release build at 1280 x 720, pinned on a shared machine (taskset -c 4-7):
//   CloudDrawBenchmark [frames] [picture name]

#include "BenchmarkData.h"
#include "BenchmarkGraphics.h"
#include "BenchmarkThreads.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/World/Fields/CloudLayer.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/Scene.h"

#include <OgreSceneManager.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace
{
struct DrawCost
{
    double batches = 0.0;
    double renderCpuMs = 0.0;     // the render thread's CPU time per frame
    double rasteriserCpuMs = 0.0; // the rasteriser threads' CPU time per frame, together
    double frameMs = 0.0;         // wall-clock time per frame
};

void renderOne(CloudLayer* clouds)
{
    GameClock* clock = Singleton<GameClock>::instance;
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    clock->realMs += 10;
    clock->renderStep = true;
    if (clouds)
        clouds->update();
    graphics->renderFrame();
    graphics->syncWithRenderThread();
}

DrawCost drawFrames(int frames, CloudLayer* clouds)
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    for (int warmUp = 0; warmUp < 20; ++warmUp)
        renderOne(clouds);
    DrawCost cost;
    const auto before = BenchmarkThreads::threadTicks();
    const auto start = std::chrono::steady_clock::now();
    for (int index = 0; index < frames; ++index)
    {
        renderOne(clouds);
        cost.batches += graphics->getLastFrameCost().batches;
    }
    cost.frameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
    const BenchmarkThreads::UsedTicks used = BenchmarkThreads::ticksSince(before);
    cost.batches /= frames;
    cost.renderCpuMs = BenchmarkThreads::msPerFrame(used.render, frames);
    cost.rasteriserCpuMs = BenchmarkThreads::msPerFrame(used.rasteriser, frames);
    return cost;
}

void writeSettings(const std::filesystem::path& path)
{
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GRAPHICS>\n"
                           "    <ISFULLSCREEN Value=\"no\"/>\n    <HASAUTORESOLUTION Value=\"no\"/>\n"
                           "    <RESOLUTIONX Value=\"1280\"/>\n    <RESOLUTIONY Value=\"720\"/>\n</GRAPHICS>\n";
}
}

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    const std::string picture = argc > 2 ? argv[2] : "";
    if (!BenchmarkData::enterGameFolder("CloudDrawBenchmark", {"../Media/Materials/Engine.material"}))
        return 1;
    // The same clouds every run: places, sizes and turns come from the generator.
    GameClock* clock = BenchmarkGraphics::seededClock();
    clock->timeScale = 1.0f;
    writeSettings(BenchmarkGraphics::settingsPath("CloudDrawBenchmark"));
    GraphicsManager* graphics = BenchmarkGraphics::start("CloudDrawBenchmark");
    if (!graphics)
        return 1;
    Scene* scene = graphics->getCurrentScene();
    CameraRig* rig = scene ? scene->addCameraRig("CloudDrawBenchmark", 1) : nullptr;
    if (!rig || !scene->getSceneManager() || scene->getSceneManager()->getCameras().empty())
    {
        std::fprintf(stderr, "CloudDrawBenchmark: no scene and camera to draw the clouds in\n");
        Singleton<GraphicsManager>::destroy();
        return 1;
    }
    // The fade screen starts shown, as at a game's start; the modes play with it hidden.
    if (graphics->screenEffects)
        graphics->screenEffects->reset();
    Singleton<AltarBackdrop>::create();
    int status = 0;
    {
        const DrawCost empty = drawFrames(frames, nullptr);
        CloudLayer clouds;
        clouds.build();
        clouds.setColour(Ogre::ColourValue(0.6f, 0.8f, 1.0f, 1.0f));
        // One logic step places the clouds and gives them their alphas; the frames then draw
        // the same picture.
        clock->logicStep = true;
        renderOne(&clouds);
        clock->logicStep = false;
        if (clouds.getClouds().empty())
        {
            std::fprintf(stderr, "CloudDrawBenchmark: no cloud was built (see the log)\n");
            status = 1;
        }
        else
        {
            const DrawCost full = drawFrames(frames, &clouds);
            std::printf("%zu clouds: %.0f batches, render thread %.2f ms CPU, rasteriser %.2f ms CPU, %.2f ms per frame; "
                        "without them %.0f batches, %.2f ms, %.2f ms, %.2f ms; the clouds add %.2f ms rasteriser CPU\n",
                        clouds.getClouds().size(), full.batches, full.renderCpuMs, full.rasteriserCpuMs, full.frameMs,
                        empty.batches, empty.renderCpuMs, empty.rasteriserCpuMs, empty.frameMs,
                        full.rasteriserCpuMs - empty.rasteriserCpuMs);
            if (!picture.empty())
            {
                graphics->takeScreenshot(false, picture, "", 1.0f);
                for (int frame = 0; frame < 10; ++frame)
                    renderOne(&clouds);
                graphics->waitForScreenshots();
            }
        }
    }
    Singleton<AltarBackdrop>::destroy();
    Singleton<GraphicsManager>::destroy();
    Singleton<GameClock>::destroy();
    Singleton<RandomGenerator>::destroy();
    std::filesystem::remove(BenchmarkGraphics::settingsPath("CloudDrawBenchmark"));
    return status;
}
