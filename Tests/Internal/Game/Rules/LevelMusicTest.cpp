// Entering a level plays its first track through the sound manager, leaves a track that already
// plays alone, and a level without music data (an extra level of a short "LEVELS") keeps what
// plays instead of fading it out with track -1.

#include "Game/Rules/Level.h"
#include "GameEngine/Foundation/Singleton.h"

#include "Internal/GameEngine/Managers/Subsystems/Audio/FakeSoundEngine.h"

using namespace FakeAudio;

namespace
{
class LevelMusicTest : public SoundManagerFixture
{
protected:
    void TearDown() override
    {
        Singleton<SoundManager>::instance = nullptr;
        SoundManagerFixture::TearDown();
    }
};

TEST_F(LevelMusicTest, EnteringPlaysTheFirstTrackOnceAndNoTrackKeepsTheMusic)
{
    SoundManager& sound = start();
    Singleton<SoundManager>::instance = &sound;
    sound.playMusic(3, true);
    const size_t started = engine->sounds.size();

    Level extra; // every default: tracks -1
    extra.enter();
    EXPECT_TRUE(sound.isPlaying(3));
    EXPECT_EQ(engine->sounds.size(), started);

    Level level(false, false, "", "");
    level.firstMusicTrack = 4;
    level.secondMusicTrack = 5;
    level.musicCrossfadeDuration = 2.0f;
    level.enter();
    EXPECT_TRUE(sound.isPlaying(4));
    EXPECT_EQ(engine->sounds.size(), started + 1);
    level.enter(); // already playing: not started again
    EXPECT_EQ(engine->sounds.size(), started + 1);
}
} // namespace
