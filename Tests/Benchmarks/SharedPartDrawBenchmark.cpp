// Draw cost of many small lit parts of one material in a few colours, as the busy modes show
// engine lights and altar totems: 90 engine lights ("AltarLight") and 30 totem stones
// ("WhiteChrome" and "AltarLight") ahead of the camera, each tinted with one of three colours
// as its default. Rendered frame after frame through the render thread, first with every part
// drawing its own material clone, then (new parts of the same kinds) with the parts drawing
// through the materials shared by parts in the same state. Per frame: the batches, the render
// thread's CPU time (the serial part of a frame on the software renderer) and the wall-clock
// time. Given a picture name, the run also writes the last frame of each way as <name>-own.png
// and <name>-shared.png, which show the same pixels when sharing keeps the look. Needs a display: run under xvfb-run in a Release build, pinned on a shared machine
// (taskset -c 4-7):
//   SharedPartDrawBenchmark [frames] [picture name]

#include "BenchmarkData.h"
#include "BenchmarkGraphics.h"
#include "BenchmarkThreads.h"

#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Scene/SubEntitySet.h"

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
#include <vector>

namespace
{
struct DrawCost
{
    double batches = 0.0;
    double renderCpuMs = 0.0; // the render thread's CPU time per frame
    double frameMs = 0.0;     // wall-clock time per frame
};

void renderOne()
{
    GameClock* clock = Singleton<GameClock>::instance;
    clock->realMs += 10;
    clock->gameMs += 10;
    clock->renderStep = true;
    Singleton<GraphicsManager>::instance->renderFrame();
    Singleton<GraphicsManager>::instance->syncWithRenderThread();
}

DrawCost drawFrames(int frames)
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    for (int warmUp = 0; warmUp < 20; ++warmUp)
        renderOne();
    DrawCost cost;
    const auto before = BenchmarkThreads::threadTicks();
    const auto start = std::chrono::steady_clock::now();
    for (int index = 0; index < frames; ++index)
    {
        renderOne();
        cost.batches += graphics->getLastFrameCost().batches;
    }
    cost.frameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
    const long long renderTicks = BenchmarkThreads::ticksSince(before).render;
    cost.batches /= frames;
    cost.renderCpuMs = BenchmarkThreads::msPerFrame(renderTicks, frames);
    return cost;
}

void takePicture(const std::string& name)
{
    if (name.empty())
        return;
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    graphics->takeScreenshot(false, name, "", 1.0f);
    for (int frame = 0; frame < 10; ++frame)
        renderOne();
    graphics->waitForScreenshots();
}

// The parts on a grid ahead of the camera (at the origin, looking along +Z), each tinted as its
// default with one of three colours and opaque.
std::vector<ModelObject*> buildParts()
{
    const Ogre::ColourValue colours[3] = {Ogre::ColourValue(0.5f, 0.7f, 1.0f), Ogre::ColourValue(1.0f, 0.6f, 0.2f),
                                          Ogre::ColourValue(0.6f, 1.0f, 0.5f)};
    std::vector<ModelObject*> parts;
    for (int index = 0; index < 120; ++index)
    {
        const char* mesh = index < 90 ? "enginelight0.mesh" : "totemstone.mesh";
        const Ogre::Vector3 place(static_cast<float>(index % 12) * 4.0f - 22.0f, static_cast<float>(index / 12) * 3.0f - 14.0f,
                                  60.0f);
        ModelObject* part = new ModelObject(mesh, Ogre::Vector3::UNIT_SCALE, nullptr, place, Ogre::Quaternion::IDENTITY);
        Ogre::ColourValue colour = colours[index % 3];
        part->setColours(colour, colour * 0.5f, nullptr, true);
        part->setAlpha(1.0f);
        parts.push_back(part);
    }
    return parts;
}
}

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    const std::string picture = argc > 2 ? argv[2] : "";
    if (!BenchmarkData::enterGameFolder("SharedPartDrawBenchmark", {"../Media/Generated/Meshes/enginelight0.mesh",
                                                                     "../Media/Generated/Meshes/totemstone.mesh"}))
        return 1;
    Singleton<GameClock>::create();
    GameClock* clock = Singleton<GameClock>::instance;
    clock->logicStepSeconds = 0.01f;
    clock->renderStepSeconds = 0.01f;
    clock->renderIdle = true;
    Singleton<DelayedFunctionQueue>::create();
    GraphicsManager* graphics = BenchmarkGraphics::start("SharedPartDrawBenchmark");
    if (!graphics)
        return 1;
    Scene* scene = graphics->getCurrentScene();
    CameraRig* rig = scene ? scene->addCameraRig("SharedPartDrawBenchmark", 1) : nullptr;
    if (!rig || !scene->getSceneManager())
    {
        std::fprintf(stderr, "SharedPartDrawBenchmark: no scene and camera to draw the parts in\n");
        Singleton<GraphicsManager>::destroy();
        return 1;
    }
    rig->setCameraHandler(CameraRig::bare);
    // The fade screen starts shown, as at a game's start; the modes play with it hidden.
    if (graphics->screenEffects)
        graphics->screenEffects->reset();
    const DrawCost empty = drawFrames(frames);
    std::vector<ModelObject*> parts = buildParts();
    const DrawCost own = drawFrames(frames);
    takePicture(picture.empty() ? picture : picture + "-own");
    for (ModelObject* part : parts)
        delete part;
    SubEntitySet::shareWhenOpaque("AltarLight");
    SubEntitySet::shareWhenOpaque("WhiteChrome");
    parts = buildParts();
    const DrawCost shared = drawFrames(frames);
    takePicture(picture.empty() ? picture : picture + "-shared");
    for (ModelObject* part : parts)
        delete part;
    std::printf("%zu parts, own clones: %.0f batches, render thread %.2f ms CPU, %.2f ms per frame; shared materials: "
                "%.0f batches, %.2f ms CPU, %.2f ms per frame; empty scene: %.0f batches, %.2f ms CPU, %.2f ms per frame\n",
                parts.size(), own.batches, own.renderCpuMs, own.frameMs, shared.batches, shared.renderCpuMs,
                shared.frameMs, empty.batches, empty.renderCpuMs, empty.frameMs);
    Singleton<GraphicsManager>::destroy();
    Singleton<DelayedFunctionQueue>::destroy();
    Singleton<GameClock>::destroy();
    std::filesystem::remove(BenchmarkGraphics::settingsPath("SharedPartDrawBenchmark"));
    return 0;
}
