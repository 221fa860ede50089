// Music channels and cross-fades, against a fake engine.

#include "Internal/GameEngine/Managers/Subsystems/Audio/FakeSoundEngine.h"

using namespace FakeAudio;

namespace
{
using SoundManagerMusicTest = SoundManagerFixture;

// Plays and cross-fades tracks on the manager's two music channels and checks the fake sounds that
// result. Each test takes its manager from start() and fetches a track with engine->last() right
// after the call that starts it, before a later call can put another sound there. Fades advance
// only when the test moves clock forward by hand and then calls updateMusic(). The tests go on
// reading a track's flags after it was stopped and dropped, so they rely on the fake engine
// keeping the object.
TEST_F(SoundManagerMusicTest, PlayMusicEndsAllMusicAndStartsChannelA)
{
    SoundManager& sound = start();
    sound.playMusic(1, true);
    FakeSound* first = engine->last();
    ASSERT_EQ(first, sound.getMusicChannelA());
    EXPECT_FALSE(first->paused);
    EXPECT_TRUE(first->looped);
    EXPECT_FLOAT_EQ(1.0f, first->volume);
    EXPECT_TRUE(sound.isPlaying(1));

    sound.playMusic(2, false);
    EXPECT_TRUE(first->stopped && first->dropped);
    EXPECT_FALSE(sound.isPlaying(1));
    EXPECT_EQ(engine->last(), sound.getMusicChannelA());

    sound.playMusic(-1, true);
    EXPECT_EQ(nullptr, sound.getMusicChannelA());
    EXPECT_EQ(nullptr, sound.getMusicChannelB());
}

TEST_F(SoundManagerMusicTest, CrossfadeHandsOneTrackToTheOther)
{
    SoundManager& sound = start();
    sound.selectMasterVolume(80);
    sound.playMusic(1, true);
    FakeSound* one = engine->last();
    sound.crossfadeMusic(3, true, 3.0f);
    FakeSound* three = engine->last();
    EXPECT_FLOAT_EQ(0.0f, three->volume);
    EXPECT_FALSE(three->paused);
    EXPECT_EQ(three, sound.getMusicChannelB());
    EXPECT_FALSE(sound.isPlaying(1)); // the outgoing track does not count
    EXPECT_TRUE(sound.isPlaying(3));

    // Half of the 3000 ms have passed, so each track has half of the master volume: 0.8 * 0.5 =
    // 0.4.
    clock += 1500;
    sound.updateMusic();
    EXPECT_FLOAT_EQ(0.4f, one->volume);
    EXPECT_FLOAT_EQ(0.4f, three->volume);

    clock += 1500;
    sound.updateMusic();
    EXPECT_TRUE(one->stopped && one->dropped);
    EXPECT_EQ(nullptr, sound.getMusicChannelA());
    // The new track stays in channel B when the fade ends; it is not moved over to A.
    EXPECT_EQ(three, sound.getMusicChannelB());
    EXPECT_FLOAT_EQ(0.8f, three->volume);

    // The next cross-fade goes from channel B into channel A.
    sound.crossfadeMusic(4, true, 1.0f);
    EXPECT_EQ(engine->last(), sound.getMusicChannelA());
    clock += 1000;
    sound.updateMusic();
    EXPECT_TRUE(three->stopped);
    EXPECT_EQ(nullptr, sound.getMusicChannelB());
}

TEST_F(SoundManagerMusicTest, CrossfadeToNothingFadesOut)
{
    SoundManager& sound = start();
    sound.playMusic(1, true);
    FakeSound* one = engine->last();
    // A target of -1 starts no new track. After 3000 of the 6000 ms the old one is at half volume.
    sound.crossfadeMusic(-1, true, 6.0f);
    clock += 3000;
    sound.updateMusic();
    EXPECT_FLOAT_EQ(0.5f, one->volume);
    clock += 3000;
    sound.updateMusic();
    EXPECT_TRUE(one->stopped);
    EXPECT_EQ(nullptr, sound.getMusicChannelA());
    EXPECT_EQ(nullptr, sound.getMusicChannelB());
}

TEST_F(SoundManagerMusicTest, SecondCrossfadeCutsBothOldTracks)
{
    SoundManager& sound = start();
    sound.playMusic(1, true);
    FakeSound* one = engine->last();
    sound.crossfadeMusic(2, true, 3.0f);
    FakeSound* two = engine->last();
    clock += 500;
    // Both channels are still in use 500 ms into the first fade, so both tracks are cut at once
    // and the new fade starts over in channel A.
    sound.crossfadeMusic(5, true, 3.0f);
    FakeSound* five = engine->last();
    EXPECT_TRUE(one->stopped && two->stopped);
    EXPECT_EQ(five, sound.getMusicChannelA());
    EXPECT_EQ(nullptr, sound.getMusicChannelB());
    sound.updateMusic();
    EXPECT_FLOAT_EQ(0.0f, five->volume); // in from silence
}

TEST_F(SoundManagerMusicTest, DisabledMusicPlaysSilently)
{
    SoundManager& sound = start();
    // Index 1 of the music option is "off".
    sound.selectMusicEnabled(1);
    sound.applyVolumeSettings();
    sound.crossfadeMusic(3, true, 2.0f);
    // The passes fall at 600, 1200, 1800 and 2400 ms of a 2000 ms fade, so the last one checks the
    // finished state too.
    for (int pass = 0; pass < 4; ++pass)
    {
        clock += 600;
        sound.updateMusic();
        EXPECT_FLOAT_EQ(0.0f, engine->last()->volume);
    }
    EXPECT_TRUE(sound.isPlaying(3));
}

TEST_F(SoundManagerMusicTest, ZeroSecondCrossfadeEndsAtTheNextUpdate)
{
    SoundManager& sound = start();
    sound.playMusic(1, true);
    FakeSound* one = engine->last();
    sound.crossfadeMusic(2, true, 0.0f);
    // The clock has not moved: a fade of no length must count as finished at zero elapsed time.
    sound.updateMusic();
    EXPECT_TRUE(one->stopped);
    EXPECT_FLOAT_EQ(1.0f, engine->last()->volume);
}

TEST_F(SoundManagerMusicTest, RefusedTrackFadesThePlayingOneOut)
{
    SoundManager& sound = start();
    sound.playMusic(1, true);
    FakeSound* one = engine->last();
    // With no new sound to be had, the cross-fade behaves like one to nothing.
    engine->refusePlay = true;
    sound.crossfadeMusic(2, true, 1.0f);
    clock += 1000;
    sound.updateMusic();
    EXPECT_TRUE(one->stopped);
    EXPECT_EQ(nullptr, sound.getMusicChannelA());
    sound.playMusic(3, true);
    EXPECT_EQ(nullptr, sound.getMusicChannelA());
}

TEST_F(SoundManagerMusicTest, VolumeSettingsReachEveryTrack)
{
    SoundManager& sound = start();
    sound.playMusic(1, true);
    sound.crossfadeMusic(2, true, 2.0f);
    sound.selectMasterVolume(50);
    sound.applyVolumeSettings();
    // The setting reaches the engine and both tracks, even the incoming one that no updateMusic()
    // has raised from silence yet.
    EXPECT_FLOAT_EQ(0.5f, engine->volume);
    EXPECT_FLOAT_EQ(0.5f, engine->sounds[0]->volume);
    EXPECT_FLOAT_EQ(0.5f, engine->sounds[1]->volume);
}
}
