// The game object's sound calls, run without a window on OpenAL's silent driver: suspending and
// resuming play the click and fade all sound over one second, and every pass advances the fades.

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/GameLayer.h"
#include "GameEngine/Managers/SoundManager.h"
#include "Platform/Audio/SoundEngine.h"
#include "Platform/Platform.h"

#include "Support/HeadlessGameFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
class GameSoundTest : public HeadlessGameFixture
{
protected:
    GameLayer& gameLayer() override { return layer; }

    void SetUp() override
    {
        HeadlessGameFixture::SetUp();
        sound = Singleton<SoundManager>::instance;
    }

    // Passes of 10 ms each (the clock takes at most 50 ms per pass) for the given real time.
    void run(int ms)
    {
        for (int elapsed = 0; elapsed < ms; elapsed += 10)
            pass(10);
    }

    GameLayer layer;
    SoundManager* sound = nullptr;
};

TEST_F(GameSoundTest, SuspendAndResumeClickAndFadeAllSoundOverOneSecond)
{
    ASSERT_TRUE(sound);
    if (!sound->isAudioOn())
        GTEST_SKIP() << "OpenAL's null driver is not available";
    run(10);
    sound->playMusic(0, true);
    Audio::Sound* music = sound->getMusicChannelA();
    ASSERT_TRUE(music);
    EXPECT_FLOAT_EQ(1.0f, music->getVolume());

    run(20);
    ASSERT_TRUE(game->applyWindowState(false, false));
    ASSERT_TRUE(game->windowSuspended);
    const unsigned suspendedAt = clock->realMs;
    EXPECT_EQ(suspendedAt, sound->getLastPlayTime(71)); // the click

    // The passes advance the master fade; the music channel follows it down.
    run(500);
    EXPECT_NEAR(0.5f, sound->getMasterFade(), 0.02f);
    EXPECT_NEAR(0.5f, music->getVolume(), 0.02f);
    run(600);
    EXPECT_FLOAT_EQ(0.0f, sound->getMasterFade());
    EXPECT_FLOAT_EQ(0.0f, music->getVolume());
    EXPECT_FALSE(music->getIsPaused()); // faded, not stopped

    ASSERT_TRUE(game->applyWindowState(false, true));
    EXPECT_FALSE(game->windowSuspended);
    EXPECT_EQ(clock->realMs, sound->getLastPlayTime(71));
    EXPECT_GT(sound->getLastPlayTime(71), suspendedAt);
    run(250);
    EXPECT_NEAR(0.25f, sound->getMasterFade(), 0.02f);
    EXPECT_NEAR(0.25f, music->getVolume(), 0.02f);
    run(800);
    EXPECT_FLOAT_EQ(1.0f, sound->getMasterFade());
    EXPECT_FLOAT_EQ(1.0f, music->getVolume());
}

TEST_F(GameSoundTest, EveryPassAdvancesTheMusicCrossfade)
{
    ASSERT_TRUE(sound);
    if (!sound->isAudioOn())
        GTEST_SKIP() << "OpenAL's null driver is not available";
    run(10);
    sound->playMusic(0, true);
    Audio::Sound* first = sound->getMusicChannelA();
    sound->crossfadeMusic(1, true, 2.0f);
    Audio::Sound* second = sound->getMusicChannelB();
    ASSERT_TRUE(first && second);
    run(1000);
    EXPECT_NEAR(0.5f, second->getVolume(), 0.02f);
    run(1100);
    EXPECT_FLOAT_EQ(1.0f, second->getVolume());
    EXPECT_EQ(nullptr, sound->getMusicChannelA());
    EXPECT_TRUE(sound->isPlaying(1));
    EXPECT_FALSE(sound->isPlaying(0));
}
}
