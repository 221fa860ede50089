// Leaving the attract loop of the home menus brings the music back through the sound manager.

#include "Game/Rules/SessionManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "Internal/GameEngine/Managers/Subsystems/Audio/FakeSoundEngine.h"

using namespace FakeAudio;

namespace
{
class SessionAttractLoopTest : public SoundManagerFixture
{
protected:
    // The sound singleton is the fixture's manager on its fake engine.
    SoundManager& startShared(bool withEngine = true)
    {
        SoundManager& sound = start(withEngine);
        Singleton<SoundManager>::instance = &sound;
        return sound;
    }
    void TearDown() override
    {
        Singleton<SoundManager>::instance = nullptr;
        SoundManagerFixture::TearDown();
    }

    SessionManager session;
};

TEST_F(SessionAttractLoopTest, EndingTheLoopRestoresTheMusicFactorAndScalesEachMusicSoundOnce)
{
    SoundManager& sound = startShared();
    sound.selectMasterVolume(50);
    sound.playMusic(1, true);
    sound.crossfadeMusic(3, true, 2.0f); // channel A is also the outgoing track, B the incoming one
    FakeSound* outgoing = static_cast<FakeSound*>(sound.getMusicChannelA());
    FakeSound* incoming = static_cast<FakeSound*>(sound.getMusicChannelB());
    ASSERT_TRUE(outgoing && incoming);
    outgoing->volume = 0.8f;
    incoming->volume = 0.4f;
    sound.setMusicFactor(0.0f); // the attract loop silenced the music
    session.attractLoop = true;

    session.endAttractLoop();
    EXPECT_FALSE(session.attractLoop);
    EXPECT_FLOAT_EQ(1.0f, sound.getMusicFactor());
    EXPECT_FLOAT_EQ(0.8f * 0.5f, outgoing->volume);
    EXPECT_FLOAT_EQ(0.4f * 0.5f, incoming->volume);

    // The next cross-fade step uses the restored factor.
    clock += 1000;
    sound.updateMusic();
    EXPECT_FLOAT_EQ(0.5f * 0.5f, incoming->volume);
}

TEST_F(SessionAttractLoopTest, MutedMusicStaysSilentAndAudioOffOnlySetsTheFactor)
{
    SoundManager& sound = startShared();
    sound.playMusic(1, true);
    FakeSound* track = static_cast<FakeSound*>(sound.getMusicChannelA());
    track->volume = 0.0f;
    sound.setMusicFactor(0.0f);
    session.attractLoop = true;
    session.musicMuted = true;
    session.endAttractLoop();
    EXPECT_FALSE(session.attractLoop);
    EXPECT_FLOAT_EQ(0.0f, sound.getMusicFactor());
    EXPECT_FLOAT_EQ(0.0f, track->volume);

    manager.reset();
    SoundManager& silent = startShared(false);
    silent.setMusicFactor(0.0f);
    session.musicMuted = false;
    session.endAttractLoop();
    EXPECT_FLOAT_EQ(1.0f, silent.getMusicFactor());

    // Without a sound manager only the loop ends.
    Singleton<SoundManager>::instance = nullptr;
    session.attractLoop = true;
    session.endAttractLoop();
    EXPECT_FALSE(session.attractLoop);
}
}
