// The sound manager's effects, tracked sounds, listener and master fade, against a fake engine.

#include "Internal/GameEngine/Managers/Subsystems/Audio/FakeSoundEngine.h"

#include <OgreMath.h>

#include <limits>
#include <vector>

using namespace FakeAudio;

namespace
{
using SoundManagerTest = SoundManagerFixture;

// Runs effects, tracked sounds, the listener, the master fade and the volume factors against a
// fake engine that records each source and sound. Time and randomness come from clock and
// randomValue, so the expected volumes and speeds can be worked out exactly. One-shot effects are
// started and let go, while a tracked sound is held in a slot: startTrackedEffect() hands out the
// number that playSound3D() and stopTrackedEffect() then take. The switches trackedUpdates and
// positionalSounds and the volume factors are state of the manager that changes how later calls
// behave. The engine belongs to the manager and is deleted with it.
TEST_F(SoundManagerTest, LoadsEverySourceInIdOrderWithItsDistances)
{
    SoundManager& sound = start();
    ASSERT_EQ(122u, engine->sources.size());
    EXPECT_EQ("..//Media//Sound//Music//in_game_00.ogg", engine->sources[0]->name);
    // An id is the index of its source, and the file numbers do not rise with the ids: 50 is
    // firing_09 and 51 is firing_08. Sorting the table by name would make ids play the wrong
    // files.
    EXPECT_EQ("..//Media//Sound//Effects//firing_09.ogg", engine->sources[50]->name);
    EXPECT_EQ("..//Media//Sound//Effects//firing_08.ogg", engine->sources[51]->name);
    EXPECT_EQ("..//Media//Sound//Effects//empty.ogg", engine->sources[121]->name);
    EXPECT_EQ(134217728, engine->sources[121]->threshold);

    // Several rows sit at the edge of a group of ids: 41 still has 1 to 1000, and 42 begins with
    // 10 to 1500.
    struct Case { int id; float minDistance; float maxDistance; };
    for (const Case& c : {Case{0, 1, 1000}, Case{41, 1, 1000}, Case{42, 10, 1500}, Case{65, 10, 600},
                          Case{68, 10, 1500}, Case{100, 10, 600}, Case{103, 10, 1000}, Case{115, 10, 300},
                          Case{121, 1, 1000}})
    {
        EXPECT_EQ(c.minDistance, engine->sources[c.id]->minDistance) << c.id;
        EXPECT_EQ(c.maxDistance, engine->sources[c.id]->maxDistance) << c.id;
    }
    EXPECT_FLOAT_EQ(1.0f, engine->volume);
    // An id that has not been played yet reports the time the manager started, not zero.
    EXPECT_EQ(clock, sound.getLastPlayTime(70));
    EXPECT_FLOAT_EQ(1.0f, engine->lookDirection.z);
}

TEST_F(SoundManagerTest, PositionalIdsFollowTheTableAndTheFlag)
{
    SoundManager& sound = start();
    // Positional ids are 42 to 65, 68 and 96 to 120. The two lists meet at the edges, such as 65
    // and 66, 95 and 96, or 120 and 121, and ids outside the table count as flat.
    const int positional[] = {42, 50, 64, 65, 68, 96, 100, 110, 120};
    const int flat[] = {0, 9, 17, 18, 41, 66, 67, 69, 70, 71, 90, 95, 121, -1, 122, 500};
    for (int id : positional)
        EXPECT_FALSE(sound.isNonPositional(id)) << id;
    for (int id : flat)
        EXPECT_TRUE(sound.isNonPositional(id)) << id;
    sound.positionalSounds = false; // the versus mode
    for (int id : positional)
        EXPECT_TRUE(sound.isNonPositional(id)) << id;
}

TEST_F(SoundManagerTest, PositionalEffectPlaysOnlyWithinTheAudibleRange)
{
    SoundManager& sound = start();
    const uint32_t startTime = clock;
    // Moves the clock off the start time, so that a recorded play can be told from the initial
    // value.
    clock += 50;
    sound.playEffect(42, Ogre::Vector3(0, 0, 1499), 1.0f, 0.0f);
    ASSERT_EQ(1u, engine->sounds.size());
    EXPECT_TRUE(engine->last()->is3D);
    EXPECT_FLOAT_EQ(1499.0f, engine->last()->position.z);
    EXPECT_EQ(clock, sound.getLastPlayTime(42));

    clock += 50;
    // The limit itself is out of range: 1499 was heard, 1500 is not. A sound skipped for its
    // distance leaves the last play time alone.
    sound.playEffect(43, Ogre::Vector3(0, 0, 1500), 1.0f, 0.0f);
    EXPECT_EQ(1u, engine->sounds.size());
    EXPECT_EQ(startTime, sound.getLastPlayTime(43));

    sound.positionalSounds = false;
    // With positions switched off the distance check goes too, so even 100000 units away the
    // effect plays.
    sound.playEffect(43, Ogre::Vector3(0, 0, 100000), 1.0f, 0.0f);
    ASSERT_EQ(2u, engine->sounds.size());
    EXPECT_FALSE(engine->last()->is3D);

    // Voices and music never get a position, whatever the flag.
    sound.positionalSounds = true;
    sound.playEffect(20, Ogre::Vector3(0, 0, 100000), 1.0f, 0.0f);
    sound.playEffect(3, Ogre::Vector3(5, 0, 0), 1.0f, 0.0f);
    EXPECT_FALSE(engine->sounds[2]->is3D);
    EXPECT_FALSE(engine->sounds[3]->is3D);
}

TEST_F(SoundManagerTest, EffectVolumePitchAndHandOver)
{
    SoundManager& sound = start();
    sound.volumeFactors[70] = 0.5f;
    sound.selectMasterVolume(80);
    randomValue = 0.05f;
    sound.playEffect(70, Ogre::Vector3::ZERO, 0.6f, 0.05f);
    FakeSound* played = engine->last();
    ASSERT_TRUE(played);
    // The factors are the fixed 0.3, the given 0.6, the master volume 0.8 and the id's own 0.5,
    // together 0.072.
    EXPECT_FLOAT_EQ(0.3f * 0.6f * 0.8f * 0.5f, played->volume);
    // The random value is scaled by the given spread and added to 1: 1 + 0.05 * 0.05 = 1.0025.
    // With -1 below it is 1 - 0.05 = 0.95.
    EXPECT_FLOAT_EQ(1.0f + 0.05f * 0.05f, played->speed);
    EXPECT_FALSE(played->paused);
    // The manager gives up a one-shot as soon as it runs, so later volume changes cannot reach it.
    EXPECT_TRUE(played->dropped);

    randomValue = -1.0f; // the lowest value of the range
    sound.playEffect(71, Ogre::Vector3::ZERO, 1.0f, 0.05f);
    EXPECT_FLOAT_EQ(0.95f, engine->last()->speed);
    // The random value is still -1, but a spread of 0 cancels it.
    sound.playEffect(71, Ogre::Vector3::ZERO, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(1.0f, engine->last()->speed);
}

TEST_F(SoundManagerTest, RefusedSoundStillCountsAsPlayed)
{
    SoundManager& sound = start();
    engine->refusePlay = true;
    clock += 500;
    sound.playEffect(70, Ogre::Vector3::ZERO, 1.0f, 0.0f);
    // Unlike an effect out of range, one that the engine refuses does update the last play time.
    EXPECT_EQ(clock, sound.getLastPlayTime(70));
}

TEST_F(SoundManagerTest, RefusedTrackedSoundGetsNoSlot)
{
    SoundManager& sound = start();
    engine->refusePlay = true;
    EXPECT_EQ(-1, sound.startTrackedEffect(68));
    engine->refusePlay = false;
    // The slot stayed free: the next caller gets slot 0 with a real sound, and it is its own.
    EXPECT_EQ(0, sound.startTrackedEffect(68));
    EXPECT_EQ(1, sound.startTrackedEffect(68));
}

TEST_F(SoundManagerTest, IdsOutsideTheTableAreIgnored)
{
    SoundManager& sound = start();
    // -1 and 122 lie directly beside the valid range of 0 to 121. Queries answer with 0, false or
    // an empty path, and no call may start a sound.
    for (int id : {-5, -1, 122, 1000})
    {
        sound.playEffect(id, Ogre::Vector3::ZERO, 1.0f, 0.0f);
        sound.playContactSound(id, Ogre::Vector3::ZERO, Ogre::Vector3::UNIT_X, 1.0f, 0.0f);
        EXPECT_EQ(-1, sound.startTrackedEffect(id));
        EXPECT_EQ(0u, sound.getLastPlayTime(id));
        EXPECT_FALSE(sound.isPlaying(id));
        EXPECT_TRUE(sound.getSoundPath(id).empty());
        sound.playMusic(id, true);
        sound.crossfadeMusic(id, true, 1.0f);
    }
    EXPECT_TRUE(engine->sounds.empty());
}

TEST_F(SoundManagerTest, TrackedSoundsFollowTheirIntensity)
{
    SoundManager& sound = start();
    const int slot = sound.startTrackedEffect(68);
    ASSERT_EQ(0, slot);
    FakeSound* hum = engine->last();
    EXPECT_TRUE(hum->is3D);
    // A tracked sound waits paused until the first playSound3D() gives it a position and an
    // intensity.
    EXPECT_TRUE(hum->paused);

    sound.playSound3D(100.0f, slot, Ogre::Vector3(-20, 0, 0));
    EXPECT_FALSE(hum->paused);
    EXPECT_TRUE(hum->looped);
    // The intensity drives the speed: 100 gives 4.3 here, and 10 gives 1 below.
    EXPECT_FLOAT_EQ(4.3f, hum->speed);
    EXPECT_FLOAT_EQ(0.3f, hum->volume);
    EXPECT_FLOAT_EQ(20.0f, hum->position.x); // world -x is the listener's right

    sound.playSound3DLowGain(10.0f, slot, Ogre::Vector3::ZERO);
    // The low-gain variant plays at 0.4 of the usual 0.3, which is 0.12.
    EXPECT_FLOAT_EQ(0.3f * 0.4f, hum->volume);
    EXPECT_FLOAT_EQ(1.0f, hum->speed);

    // An intensity close to zero pauses the sound but does not stop it, so the slot stays taken
    // and a later call can resume it.
    sound.playSound3D(0.005f, slot, Ogre::Vector3::ZERO);
    EXPECT_TRUE(hum->paused);

    sound.trackedUpdates = false; // the selection screens
    sound.playSound3D(100.0f, slot, Ogre::Vector3::ZERO);
    // The hum was paused before, and an intensity of 100 would have resumed it had the call not
    // been ignored.
    EXPECT_TRUE(hum->paused);

    // Slots outside 0..499 or free do nothing.
    sound.playSound3D(100.0f, -1, Ogre::Vector3::ZERO);
    sound.playSound3D(100.0f, 500, Ogre::Vector3::ZERO);
    sound.stopTrackedEffect(500);
    sound.stopTrackedEffect(-3);
    // Slot 7 is within range but was never handed out.
    sound.stopTrackedEffect(7);

    sound.stopTrackedEffect(slot);
    EXPECT_TRUE(hum->stopped);
    EXPECT_TRUE(hum->dropped);
    // A freed slot is given out again before higher ones. Id 20 is not positional, so its tracked
    // sound has no 3D position.
    EXPECT_EQ(0, sound.startTrackedEffect(20)); // slot 0 is free again
    EXPECT_FALSE(engine->last()->is3D);
}

TEST_F(SoundManagerTest, FiveHundredAndFirstTrackedSoundGetsNoSlot)
{
    SoundManager& sound = start();
    // Slots are handed out in rising order from 0 to 499. The assertion ends the test at the first
    // wrong number.
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(i, sound.startTrackedEffect(68));
    EXPECT_EQ(-1, sound.startTrackedEffect(68));
}

TEST_F(SoundManagerTest, ListenerSpaceTurnsAndMirrors)
{
    SoundManager& sound = start();
    // Facing +z: a point at world -x is on the listener's right (+x in listener space).
    EXPECT_TRUE(sound.toListenerSpace(Ogre::Vector3(-3, 1, 2)).positionEquals(Ogre::Vector3(3, 1, 2)));

    // Turned a quarter to the left about +y, at (10, 0, 0), moving at (0, 0, 5).
    const Ogre::Quaternion turned(Ogre::Degree(90), Ogre::Vector3::UNIT_Y);
    // A quarter turn about +y carries the forward axis +z onto +x. The point (20, 0, 0) is 10
    // units from the listener along that axis, hence (0, 0, 10) below.
    sound.setListener(Ogre::Vector3(10, 0, 0), turned, Ogre::Vector3(0, 0, 5));
    // Now it looks along +x: a point ahead lies along listener +z.
    EXPECT_TRUE(sound.toListenerSpace(Ogre::Vector3(20, 0, 0)).positionEquals(Ogre::Vector3(0, 0, 10), 1e-4f));
    // The listener's own velocity is subtracted first, so a source moving along with it has none.
    EXPECT_TRUE(sound.toListenerVelocity(Ogre::Vector3(0, 0, 5)).positionEquals(Ogre::Vector3::ZERO, 1e-4f));

    // A contact sound gets the listener-relative velocity and a centred pan.
    sound.playContactSound(116, Ogre::Vector3(20, 0, 0), Ogre::Vector3(0, 0, 5), 0.5f, 0.0f);
    EXPECT_TRUE(engine->last()->velocitySet);
    EXPECT_TRUE(engine->last()->panSet);
    // What decides is the world velocity passed in, not the relative one. The call above set a
    // velocity although source and listener moved alike; this one sets none although the listener
    // is moving.
    sound.playContactSound(116, Ogre::Vector3(20, 0, 0), Ogre::Vector3::ZERO, 0.5f, 0.0f);
    EXPECT_FALSE(engine->last()->velocitySet);

    // A zero orientation (a camera not set up yet) turns nothing and breaks nothing.
    sound.setListener(Ogre::Vector3::ZERO, Ogre::Quaternion(0, 0, 0, 0), Ogre::Vector3::ZERO);
    // Only the mirroring of x is left, so 4 becomes -4.
    EXPECT_EQ(Ogre::Vector3(-4, 5, 6), sound.toListenerSpace(Ogre::Vector3(4, 5, 6)));
}

TEST_F(SoundManagerTest, MasterFadeRunsOnRealTime)
{
    SoundManager& sound = start();
    sound.playMusic(1, true);
    FakeSound* music = engine->last();
    const int slot = sound.startTrackedEffect(68);
    sound.playSound3D(100.0f, slot, Ogre::Vector3::ZERO);
    FakeSound* hum = engine->last();

    sound.startMasterFade(0.0f, 1.0f);
    clock += 500;
    sound.updateSounds();
    EXPECT_FLOAT_EQ(0.5f, sound.getMasterFade());
    EXPECT_FLOAT_EQ(0.5f, music->volume);
    // The hum's current 0.3 is multiplied by 0.3 and by the fade of 0.5, giving 0.045. The result
    // builds on the volume the sound already had, whereas the music is set to 1.0 * 0.5 afresh.
    EXPECT_FLOAT_EQ(0.3f * 0.3f * 0.5f, hum->volume); // multiplied down every pass

    // A new one-shot during the fade plays at its normal volume.
    sound.playEffect(71, Ogre::Vector3::ZERO, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(0.3f, engine->last()->volume);

    // 1100 ms have now passed in a fade of 1000 ms; the value must stop at its target and not run
    // below zero.
    clock += 600;
    sound.updateSounds();
    EXPECT_FLOAT_EQ(0.0f, sound.getMasterFade());
    EXPECT_FLOAT_EQ(0.0f, music->volume);

    // Fading back up over 1 s; a fade of 0 s reaches its target at the first update.
    sound.startMasterFade(1.0f, 1.0f);
    clock += 250;
    sound.updateSounds();
    // 250 of 1000 ms on the way from 0 to 1.
    EXPECT_FLOAT_EQ(0.25f, sound.getMasterFade());
    // Replaces the fade that is still running at 0.25. The clock stands still from here on, so the
    // target has to be reached without any elapsed time.
    sound.startMasterFade(0.0f, 0.0f);
    sound.updateSounds();
    EXPECT_FLOAT_EQ(0.0f, sound.getMasterFade());
    sound.startMasterFade(1.0f, 0.0f);
    sound.updateSounds();
    EXPECT_FLOAT_EQ(1.0f, sound.getMasterFade());
    EXPECT_FLOAT_EQ(1.0f, music->volume);
}

TEST_F(SoundManagerTest, ResetUndoesTheSelectionScreensAndVersusMode)
{
    SoundManager& sound = start();
    sound.trackedUpdates = false;
    sound.positionalSounds = false;
    sound.volumeFactors[69] = 0.0f;
    sound.volumeFactors[90] = 0.0f;
    sound.reset();
    EXPECT_TRUE(sound.trackedUpdates);
    EXPECT_TRUE(sound.positionalSounds);
    // Goes over the whole table, since reset() must restore each factor whichever ids were
    // changed.
    for (float factor : sound.volumeFactors)
        EXPECT_EQ(1.0f, factor);
}

TEST_F(SoundManagerTest, VolumeFactorsAreHeldToTheirRangeAndScaleEffects)
{
    SoundManager& sound = start();
    struct Case
    {
        float given;
        float held;
    };
    // Values are held to 0 to 1, so -0.5 becomes 0 and 3 becomes 1. NaN needs its own row: it
    // compares false with both limits, so a plain clamp would let it through into the volume.
    const Case cases[] = {{0.25f, 0.25f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {-0.5f, 0.0f}, {3.0f, 1.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                          {std::numeric_limits<float>::infinity(), 1.0f}};
    sound.selectMasterVolume(80);
    for (const Case& c : cases)
    {
        sound.setVolumeFactor(73, c.given);
        EXPECT_EQ(c.held, sound.getVolumeFactor(73)) << c.given;
        sound.playEffect(73, Ogre::Vector3::ZERO, 0.5f);
        ASSERT_TRUE(engine->last());
        // With a factor of 0.25 this is 0.3 * 0.5 * 0.8 * 0.25 = 0.03.
        EXPECT_FLOAT_EQ(0.3f * 0.5f * 0.8f * c.held, engine->last()->volume) << c.given;
    }
    // Ids outside the table change nothing and read as silent.
    sound.setVolumeFactor(-1, 0.5f);
    sound.setVolumeFactor(SoundManager::soundCount, 0.5f);
    EXPECT_EQ(0.0f, sound.getVolumeFactor(-1));
    EXPECT_EQ(0.0f, sound.getVolumeFactor(SoundManager::soundCount));
    // Shows that neither the writes to 73 nor those just outside the table touched another id.
    for (int id = 0; id < SoundManager::soundCount; ++id)
    {
        if (id != 73)
        {
            EXPECT_EQ(1.0f, sound.getVolumeFactor(id)) << id;
        }
    }
}

TEST_F(SoundManagerTest, TheShowcaseSilencesPositionalSoundsAndGivenIdsUntilRestored)
{
    SoundManager& sound = start();
    const int slot = sound.startTrackedEffect(68);
    FakeSound* hum = engine->last();
    sound.playSound3D(10.0f, slot, Ogre::Vector3::ZERO);
    const float humVolume = hum->volume;

    // The list holds 90 twice and 500, which is no valid id; neither may add an entry to the
    // result. The returned ids are what restoreAfterShowcase() needs later, so the caller has to
    // keep them.
    const std::vector<SoundId> silenced = sound.silenceForShowcase({90, 69, 90, 500});
    EXPECT_FALSE(sound.trackedUpdates);
    // The positional ids make 24 + 1 + 25 = 50, and 90 and 69 bring it to 52.
    EXPECT_EQ(52u, silenced.size()); // 42-65, 68, 96-120, 90 and 69, each once
    for (int id = 0; id < SoundManager::soundCount; ++id)
    {
        const bool quiet = !sound.isNonPositional(id) || id == 90 || id == 69;
        EXPECT_EQ(quiet ? 0.0f : 1.0f, sound.getVolumeFactor(id)) << id;
    }
    // A positional effect is silent, a menu click is not; the tracked hum no longer follows.
    sound.playEffect(42, Ogre::Vector3(5, 0, 0), 1.0f);
    // A silenced effect is still handed to the engine, only with volume 0.
    EXPECT_EQ(0.0f, engine->last()->volume);
    sound.playEffect(70, Ogre::Vector3::ZERO, 1.0f);
    EXPECT_FLOAT_EQ(0.3f, engine->last()->volume);
    sound.playSound3D(100.0f, slot, Ogre::Vector3::ZERO);
    // The hum is frozen, not muted: it keeps the volume it got at intensity 10.
    EXPECT_EQ(humVolume, hum->volume);

    sound.restoreAfterShowcase(silenced);
    EXPECT_TRUE(sound.trackedUpdates);
    for (int id = 0; id < SoundManager::soundCount; ++id)
        EXPECT_EQ(1.0f, sound.getVolumeFactor(id)) << id;
    sound.playSound3D(100.0f, slot, Ogre::Vector3::ZERO);
    EXPECT_FLOAT_EQ(0.3f, hum->volume);

    // In a versus round every sound is flat: only the given ids go quiet.
    sound.positionalSounds = false;
    // With positionalSounds off no id counts as positional, so the 50 ids from before are not
    // added.
    EXPECT_EQ((std::vector<SoundId>{69}), sound.silenceForShowcase({69}));
    EXPECT_EQ(1.0f, sound.getVolumeFactor(42));
    sound.reset();

    // Without audio nothing is silenced and nothing changes.
    manager.reset();
    SoundManager& silent = start(false);
    EXPECT_TRUE(silent.silenceForShowcase({90, 69}).empty());
    // With an engine the same call switches tracked updates off; here the switch must stay on.
    EXPECT_TRUE(silent.trackedUpdates);
    EXPECT_EQ(1.0f, silent.getVolumeFactor(90));
}

TEST_F(SoundManagerTest, WithoutAnEngineAudioIsOffButSettingsWork)
{
    SoundManager& sound = start(false);
    EXPECT_FALSE(sound.isAudioOn());
    // With audio off the queries still give usable answers: each id is flat, a track counts as
    // playing though none was started, and a tracked sound gets slot 0, not -1.
    EXPECT_TRUE(sound.isNonPositional(42));
    EXPECT_TRUE(sound.isPlaying(3));
    EXPECT_EQ(0, sound.startTrackedEffect(68));
    // None of the calls from here to applyVolumeSettings() has an engine to work on; they only
    // have to return.
    sound.playEffect(70, Ogre::Vector3::ZERO, 1.0f, 0.0f);
    sound.playMusic(1, true);
    sound.crossfadeMusic(2, true, 1.0f);
    sound.playSound3D(10.0f, 0, Ogre::Vector3::ZERO);
    sound.stopTrackedEffect(0);
    sound.startMasterFade(0.0f, 1.0f);
    sound.updateMusic();
    sound.updateSounds();
    sound.updateEngine();
    sound.setListener(Ogre::Vector3::UNIT_X, Ogre::Quaternion::IDENTITY, Ogre::Vector3::ZERO);
    sound.reset();
    sound.applyVolumeSettings();
    EXPECT_EQ(101u, sound.getMasterVolumeOptions().size());
    sound.selectMasterVolume(40);
    EXPECT_TRUE(sound.saveSettings());
}

TEST_F(SoundManagerTest, MissingFileLeavesItsIdSilent)
{
    engine = new FakeEngine();
    // The sources are loaded while the manager is constructed, so the file must be marked as
    // missing before that. This is why the test builds both objects itself and does not use
    // start().
    engine->missingFiles.insert("..//Media//Sound//Effects//click_00.ogg");
    manager = std::make_unique<SoundManager>(engine);
    manager->playEffect(70, Ogre::Vector3::ZERO, 1.0f, 0.0f);
    EXPECT_TRUE(engine->sounds.empty());
    EXPECT_EQ(-1, manager->startTrackedEffect(70));
    // The gap concerns only its own id; the next one still plays.
    manager->playEffect(71, Ogre::Vector3::ZERO, 1.0f, 0.0f);
    EXPECT_EQ(1u, engine->sounds.size());
}

TEST_F(SoundManagerTest, DestructionStopsEverythingAndRemovesSources)
{
    SoundManager& sound = start();
    sound.playMusic(1, true);
    // During the cross-fade both music channels are in use. With the tracked sound that makes
    // three live sounds for the destructor to stop.
    sound.crossfadeMusic(2, true, 2.0f);
    const int slot = sound.startTrackedEffect(68);
    ASSERT_GE(slot, 0);
    std::vector<FakeSound*> live;
    for (auto& s : engine->sounds)
        live.push_back(s.get());
    // The engine is deleted with the manager; check the sounds were stopped first by moving
    // them out of its reach.
    std::vector<std::unique_ptr<FakeSound>> kept = std::move(engine->sounds);
    std::vector<std::unique_ptr<FakeSource>> keptSources = std::move(engine->sources);
    manager.reset();
    for (FakeSound* s : live)
    {
        EXPECT_TRUE(s->stopped);
        EXPECT_TRUE(s->dropped);
    }
}

TEST(SoundMediaTest, EverySoundFileOfTheTableExists)
{
    // The sound files are generated at build time into Media/Sound (the sandbox links Media).
    SoundManager::setSettingsPath("no-such-folder/Sound.xml");
    // The manager takes ownership of this engine and deletes it.
    FakeEngine* engine = new FakeEngine();
    SoundManager sound(engine);
    std::set<std::string> paths;
    for (int id = 0; id < SoundManager::soundCount; ++id)
    {
        const std::string& path = sound.getSoundPath(id);
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
        paths.insert(path);
    }
    // The set drops duplicates, so 122 entries mean that no two ids share a file.
    EXPECT_EQ(122u, paths.size());
    // The settings path is static and would otherwise carry over into later tests.
    SoundManager::restoreDefaultSources();
}
}
