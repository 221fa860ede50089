// The sound manager on the real OpenAL engine (loopback device, no sound card) with the game's
// own sound files: what comes out when music fades and the master fade runs.

#include "GameEngine/Managers/SoundManager.h"
#include "Platform/Audio/SoundEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace
{
constexpr int rate = 22050;

class SoundManagerPlaybackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SoundManager::setSettingsPath("no-such-folder//Sound.xml");
        SoundManager::setRealTimeSource([this] { return clock; });
        engine = Audio::createLoopbackSoundEngine(rate);
        ASSERT_TRUE(engine);
        manager = std::make_unique<SoundManager>(engine);
    }
    void TearDown() override
    {
        manager.reset();
        SoundManager::restoreDefaultSources();
    }

    // Windows of a whole second even out the music's tremolo.
    double level(double seconds = 1.0)
    {
        std::vector<float> samples;
        const int frames = static_cast<int>(seconds * rate);
        EXPECT_TRUE(Audio::renderLoopback(engine, frames, samples));
        double sum = 0.0;
        for (float sample : samples)
            sum += sample * sample;
        return std::sqrt(sum / samples.size());
    }

    // One main-loop pass after `ms` of real time.
    void pass(uint32_t ms)
    {
        clock += ms;
        manager->updateMusic();
        manager->updateSounds();
        manager->updateEngine();
    }

    uint32_t clock = 60000;
    Audio::SoundEngine* engine = nullptr; // owned by the manager
    std::unique_ptr<SoundManager> manager;
};

TEST_F(SoundManagerPlaybackTest, MasterFadeChangesWhatIsHeard)
{
    manager->playMusic(12, true);
    level(0.4); // past the track's fade-in
    const double full = level();
    ASSERT_GT(full, 0.01);

    manager->startMasterFade(0.0f, 1.0f);
    pass(500);
    level(0.05);
    EXPECT_NEAR(level() / full, 0.5, 0.1);
    pass(500);
    level(0.05);
    EXPECT_LT(level(), 0.01 * full);
    EXPECT_TRUE(manager->isPlaying(12)); // silent, not stopped

    manager->startMasterFade(1.0f, 1.0f);
    pass(1000);
    level(0.05);
    EXPECT_NEAR(level() / full, 1.0, 0.1);
}

TEST_F(SoundManagerPlaybackTest, CrossfadeHandsOneTrackToTheOther)
{
    manager->playMusic(1, true);
    level(0.4);
    const double first = level();
    ASSERT_GT(first, 0.01);

    manager->crossfadeMusic(3, true, 2.0f);
    pass(0);
    level(0.05);
    EXPECT_NEAR(level() / first, 1.0, 0.15); // still all the first track
    pass(1000);
    EXPECT_TRUE(manager->isPlaying(3));
    EXPECT_FALSE(manager->isPlaying(1));
    pass(1000);
    EXPECT_FALSE(manager->isPlaying(1));
    EXPECT_EQ(nullptr, manager->getMusicChannelA());
    level(0.05);
    EXPECT_GT(level(), 0.01); // the second track alone
}

TEST_F(SoundManagerPlaybackTest, EffectToTheRightIsLouderOnTheRight)
{
    // The listener faces +z: world -x is its right.
    manager->playEffect(99, Ogre::Vector3(-50, 0, 0), 1.0f, 0.0f);
    std::vector<float> samples;
    ASSERT_TRUE(Audio::renderLoopback(engine, rate / 5, samples));
    double left = 0.0, right = 0.0;
    for (size_t i = 0; i + 1 < samples.size(); i += 2)
    {
        left += samples[i] * samples[i];
        right += samples[i + 1] * samples[i + 1];
    }
    EXPECT_GT(right, 2.0 * left);
    EXPECT_GT(right, 0.0);
}
}

namespace
{
// The real device choice: on this machine either a device opens (sound card, or OpenAL's null
// output under ALSOFT_DRIVERS=null) or none does and audio stays off; both must work.
TEST(SoundManagerDeviceTest, StartsWithOrWithoutAnOutputDevice)
{
    SoundManager::setSettingsPath("no-such-folder//Sound.xml");
    {
        SoundManager sound;
        sound.playMusic(12, true);
        sound.playEffect(71, Ogre::Vector3::ZERO, 1.0f, 0.0f);
        sound.startMasterFade(0.0f, 1.0f);
        sound.updateMusic();
        sound.updateSounds();
        sound.updateEngine();
        EXPECT_EQ(sound.isAudioOn(), sound.getEngine() != nullptr);
        if (sound.isAudioOn())
        {
            EXPECT_TRUE(sound.isPlaying(12));
        }
    }
    SoundManager::restoreDefaultSources();
}
}
