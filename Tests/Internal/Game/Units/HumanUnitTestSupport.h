#pragma once
// What the human-unit and target-lock tests share: the unit world with a human pilot (pool 0) and
// a computer adversary (pool 1), the sound manager on a recording engine, the fixture's rig on its
// rolling camera, and helpers that build ships and drones and run frames on the fake clock.

#include "Game/Units/Players/HumanPlayer.h"
#include "Game/World/Fields/AffectorManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/RollingCameraHandler.h"

#include "Internal/Game/Units/UnitTestSupport.h"
#include "Internal/GameEngine/Managers/Subsystems/Audio/FakeSoundEngine.h"

#include <memory>
#include <string>

namespace
{
class HumanUnitTest : public UnitWorldTest
{
protected:
    void SetUp() override
    {
        UnitWorldTest::SetUp();
        createShells<AffectorManager>();
        players->clear();
        pilot = new HumanPlayer("Pilot", 0, 0, 0, 0);
        adversary = new TestPlayer(1, 1, 1);
        human = pilot;
        players->getPool().add(pilot, 0);
        players->getPool().add(adversary, 1);
        session->player = pilot;
        session->adversaryPlayer = adversary;
        SoundManager::setSettingsPath((folder / "Sound.xml").string());
        keptSound = Singleton<SoundManager>::instance;
        engine = new FakeAudio::FakeEngine();
        sound = std::make_unique<SoundManager>(engine);
        Singleton<SoundManager>::instance = sound.get();
        rig->setCameraHandler(CameraRig::rolling);
        clock->renderStepSeconds = 0.01f;
        clock->timeScale = 1.0f;
    }
    void TearDown() override
    {
        // The rig lets go of the ships, affectors follow them, and the ships stop their engine
        // sound as they go.
        pilot->setCameraRig(nullptr, false);
        rig->setTarget(nullptr, false);
        Singleton<AffectorManager>::instance->clear();
        units->clear();
        Singleton<SoundManager>::instance = keptSound;
        sound.reset();
        SoundManager::restoreDefaultSources();
        UnitWorldTest::TearDown();
    }

    UnitHuman* makeShip(const std::string& file = "Ship.xml", Player* owner = nullptr,
                        const Ogre::Vector3& position = Ogre::Vector3::ZERO)
    {
        return units->createPlayerShip(owner ? owner : pilot, position, Ogre::Quaternion::IDENTITY,
                                       Ogre::Vector3::ZERO, file);
    }
    // A drone of the adversary, in the world and visible.
    UnitAI* makeDrone(const Ogre::Vector3& position)
    {
        UnitAI* drone = units->createUnit(17, adversary, position, Ogre::Quaternion::IDENTITY, 1.0f, false);
        if (drone)
            drone->setAlpha(1.0f);
        return drone;
    }
    // How many times the sound of the id was started.
    int played(int id) const
    {
        int count = 0;
        for (const auto& started : engine->sounds)
            count += started->source->getName() == sound->getSoundPath(id);
        return count;
    }
    // A rendered frame of the unit: the clock moves on by the frame's milliseconds.
    void frame(Element& element, float seconds = 0.01f)
    {
        clock->renderStep = true;
        clock->renderStepSeconds = seconds;
        advance(static_cast<uint32_t>(seconds * 1000.0f + 0.5f));
        element.updateVisuals();
    }
    // Logic steps of 10 ms without frames.
    void steps(Element& element, int count)
    {
        for (int step = 0; step < count; ++step)
        {
            advance(10);
            element.update();
        }
    }
    // The camera of the pilot's rig at a point behind the ship, looking along +Z.
    RollingCameraHandler& cameraAt(const Ogre::Vector3& position)
    {
        pilot->setCameraRig(rig, false);
        rig->setCameraHandler(CameraRig::rolling);
        auto& rolling = static_cast<RollingCameraHandler&>(*rig->getHandler(CameraRig::rolling));
        rolling.position = position;
        rolling.orientation = Ogre::Quaternion::IDENTITY;
        return rolling;
    }

    HumanPlayer* pilot = nullptr;
    SoundManager* keptSound = nullptr;
    FakeAudio::FakeEngine* engine = nullptr; // owned by the sound manager
    std::unique_ptr<SoundManager> sound;
};
}
