/*
 * Playing through the engine creates a sound object that stays in a list in play order, and
 * loading a file does the same for sources, so a test reads what was asked for from public fields.
 * Stopping, dropping and removing set a flag or append to a list; nothing is freed until the
 * engine is destroyed, so pointers already let go can still be inspected. The fixture installs its
 * settings path, clock and random source first, then start() builds the manager on a new engine,
 * and TearDown destroys the manager before it restores the default sources.
 */
#pragma once
// A sound engine that plays nothing and records every call, for the sound manager's logic tests;
// and a fixture that builds a SoundManager on it with a fake clock and its own settings folder.

#include "GameEngine/Managers/SoundManager.h"
#include "Platform/Audio/SoundEngine.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

namespace FakeAudio
{
class FakeSource : public Audio::SoundSource
{
public:
    explicit FakeSource(const std::string& name) : name(name) {}
    const std::string& getName() const override { return name; }
    void setForcedStreamingThreshold(int bytes) override { threshold = bytes; }
    void setDefaultMinDistance(float distance) override { minDistance = distance; }
    void setDefaultMaxDistance(float distance) override { maxDistance = distance; }
    float getDefaultMinDistance() const override { return minDistance; }
    float getDefaultMaxDistance() const override { return maxDistance; }
    std::string name;
    int threshold = 0;
    // Negative until a setter runs, so a test can tell an untouched distance from one set to 0.
    float minDistance = -1.0f;
    float maxDistance = -1.0f;
};

class FakeSound : public Audio::Sound
{
public:
    FakeSound(FakeSource* source, bool is3D, Audio::Vector position, bool looped, bool paused)
        : source(source), is3D(is3D), position(position), looped(looped), paused(paused)
    {
    }
    void setIsPaused(bool value) override { paused = value; }
    bool getIsPaused() const override { return paused; }
    void stop() override { stopped = true; }
    // No time passes for a sound here: a one-shot, like a loop, is finished only once stop() was
    // called.
    bool isFinished() const override { return stopped; }
    // Frees nothing, since the engine's list owns the sound; a test can still read its fields
    // afterwards.
    void drop() override { dropped = true; }
    float getVolume() const override { return volume; }
    void setVolume(float value) override { volume = value; }
    void setPan(float value) override { pan = value; panSet = true; }
    void setIsLooped(bool value) override { looped = value; }
    void setPosition(const Audio::Vector& value) override { position = value; }
    void setVelocity(const Audio::Vector& value) override { velocity = value; velocitySet = true; }
    void setPlaybackSpeed(float value) override { speed = value; }
    float getPlaybackSpeed() const override { return speed; }
    Audio::SoundSource* getSoundSource() const override { return source; }

    FakeSource* source;
    bool is3D;
    Audio::Vector position;
    Audio::Vector velocity;
    bool looped;
    bool paused;
    bool stopped = false;
    bool dropped = false;
    // Tells a pan explicitly set to 0 from one that was not set, which the value alone cannot.
    bool panSet = false;
    bool velocitySet = false;
    float volume = 1.0f;
    float pan = 0.0f;
    float speed = 1.0f;
};

class FakeEngine : public Audio::SoundEngine
{
public:
    Audio::SoundSource* addSoundSourceFromFile(const std::string& path) override
    {
        // The path must match the entry character for character; a missing file adds no source.
        if (missingFiles.count(path))
            return nullptr;
        // Held by pointer so that growth of the vector leaves the returned address valid. Loading
        // the same path twice gives two separate sources.
        sources.push_back(std::make_unique<FakeSource>(path));
        return sources.back().get();
    }
    void removeSoundSource(Audio::SoundSource* source) override { removed.push_back(source); }
    Audio::Sound* play2D(Audio::SoundSource* source, bool looped, bool startPaused, bool) override
    {
        return play(source, false, {}, looped, startPaused);
    }
    Audio::Sound* play3D(Audio::SoundSource* source, const Audio::Vector& position, bool looped, bool startPaused,
                         bool) override
    {
        return play(source, true, position, looped, startPaused);
    }
    // A sound started paused counts as playing only after it is unpaused, and then until stop().
    bool isCurrentlyPlaying(Audio::SoundSource* source) const override
    {
        for (auto& sound : sounds)
            if (sound->source == source && !sound->stopped && !sound->paused)
                return true;
        return false;
    }
    void setRolloffFactor(float) override {}
    void setDefault3DSoundMinDistance(float) override {}
    void setDefault3DSoundMaxDistance(float) override {}
    void setDopplerEffectParameters(float, float) override {}
    void setSoundVolume(float value) override { volume = value; }
    float getSoundVolume() const override { return volume; }
    void setListenerPosition(const Audio::Vector&, const Audio::Vector& look, const Audio::Vector&,
                             const Audio::Vector&) override
    {
        lookDirection = look;
    }
    void update() override { ++updates; }

    // A refused play adds nothing, so this still returns the sound before it.
    FakeSound* last() const { return sounds.empty() ? nullptr : sounds.back().get(); }

    std::set<std::string> missingFiles;
    bool refusePlay = false;
    std::vector<std::unique_ptr<FakeSource>> sources;
    std::vector<std::unique_ptr<FakeSound>> sounds;
    std::vector<Audio::SoundSource*> removed;
    float volume = 1.0f;
    Audio::Vector lookDirection;
    int updates = 0;

private:
    Audio::Sound* play(Audio::SoundSource* source, bool is3D, Audio::Vector position, bool looped, bool paused)
    {
        if (refusePlay || !source)
            return nullptr;
        // The cast is unchecked: the source must be one that a FakeEngine handed out.
        sounds.push_back(std::make_unique<FakeSound>(static_cast<FakeSource*>(source), is3D, position, looped, paused));
        return sounds.back().get();
    }
};

// A manager on a fake engine, a clock the test moves by hand and a settings file of its own.
class SoundManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = temporaryPath(std::string("sound-manager-test-") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted earlier run of the same test may have left, so the manager
        // starts without a settings file.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        settingsPath = (folder / "Sound.xml").string();
        SoundManager::setSettingsPath(settingsPath);
        // Both callbacks capture the fixture and read its fields at call time, so a changed clock
        // counts at once. They must be replaced before the fixture is gone, which TearDown does.
        SoundManager::setRealTimeSource([this] { return clock; });
        // The lower bound is not enforced: for the range 0.9 to 1.1, a randomValue of 0.5 gives
        // 0.55.
        SoundManager::setRandomSource([this](float a, float b) { return randomValue < 0 ? a : b * randomValue; });
    }
    void TearDown() override
    {
        // Goes first so that the manager's destructor still runs with the fixture's path, clock
        // and random source.
        manager.reset();
        SoundManager::restoreDefaultSources();
        std::filesystem::remove_all(folder);
    }

    SoundManager& start(bool withEngine = true)
    {
        engine = withEngine ? new FakeEngine() : nullptr;
        // On a second call in one test the new manager is built before the old one is destroyed.
        manager = std::make_unique<SoundManager>(engine);
        return *manager;
    }

    std::filesystem::path folder;
    std::string settingsPath;
    uint32_t clock = 100000;
    float randomValue = 1.0f; // the random source answers b x randomValue, or a when negative
    FakeEngine* engine = nullptr; // owned by the manager
    std::unique_ptr<SoundManager> manager;
};
}
