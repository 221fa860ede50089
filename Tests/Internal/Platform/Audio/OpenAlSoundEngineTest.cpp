// The OpenAL sound engine rendered through OpenAL's loopback device: what is played, where and
// how loud, without a sound card.

#include "Platform/Audio/OggDecoder.h"
#include "Platform/Audio/SoundEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace
{
constexpr int rate = 22050;

struct Levels
{
    double left = 0.0;
    double right = 0.0;
    double both() const { return (left + right) / 2.0; }
};

class OpenAlSoundEngineTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = std::filesystem::temp_directory_path() / ("openal-engine-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // A steady mono tone and a short one, made with sox like the game's own sounds.
        const std::string tone = (folder / "tone.ogg").string();
        const std::string blip = (folder / "blip.ogg").string();
        ASSERT_EQ(0, std::system(("sox -q -n -r 22050 -c 1 " + tone + " synth 2 sine 440 vol 0.5").c_str()));
        ASSERT_EQ(0, std::system(("sox -q -n -r 22050 -c 1 " + blip + " synth 0.2 sine 660 vol 0.5").c_str()));
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder); }

    void SetUp() override
    {
        engine.reset(Audio::createLoopbackSoundEngine(rate));
        ASSERT_TRUE(engine) << "OpenAL loopback device unavailable";
        tone = engine->addSoundSourceFromFile((folder / "tone.ogg").string());
        blip = engine->addSoundSourceFromFile((folder / "blip.ogg").string());
        ASSERT_TRUE(tone && blip);
    }

    Levels render(double seconds)
    {
        std::vector<float> samples;
        const int frames = static_cast<int>(seconds * rate);
        EXPECT_TRUE(Audio::renderLoopback(engine.get(), frames, samples));
        Levels levels;
        for (int i = 0; i < frames; ++i)
        {
            levels.left += samples[2 * i] * samples[2 * i];
            levels.right += samples[2 * i + 1] * samples[2 * i + 1];
        }
        levels.left = std::sqrt(levels.left / frames);
        levels.right = std::sqrt(levels.right / frames);
        return levels;
    }

    static inline std::filesystem::path folder;
    std::unique_ptr<Audio::SoundEngine> engine;
    Audio::SoundSource* tone = nullptr;
    Audio::SoundSource* blip = nullptr;
};

TEST_F(OpenAlSoundEngineTest, SoundToOneSideIsLouderOnThatSide)
{
    engine->setListenerPosition({}, {0, 0, 1}, {}, {0, 1, 0});
    Audio::Sound* right = engine->play3D(tone, {5, 0, 0}, true, false, false);
    ASSERT_TRUE(right);
    const Levels onRight = render(0.2);
    EXPECT_GT(onRight.right, 2.0 * onRight.left);

    right->setPosition({-5, 0, 0});
    render(0.05); // let the move settle
    const Levels onLeft = render(0.2);
    EXPECT_GT(onLeft.left, 2.0 * onLeft.right);

    // Straight ahead (+z) both sides hear it alike.
    right->setPosition({0, 0, 5});
    render(0.05);
    const Levels ahead = render(0.2);
    EXPECT_NEAR(ahead.left, ahead.right, 0.1 * ahead.left);
}

TEST_F(OpenAlSoundEngineTest, VolumesScaleTheRenderedLevel)
{
    Audio::Sound* sound = engine->play2D(tone, true, false, false);
    ASSERT_TRUE(sound);
    const double full = render(0.2).both();
    ASSERT_GT(full, 0.05);

    sound->setVolume(0.25f);
    render(0.05);
    EXPECT_NEAR(render(0.2).both() / full, 0.25, 0.03);

    sound->setVolume(1.0f);
    engine->setSoundVolume(0.5f);
    render(0.05);
    EXPECT_NEAR(render(0.2).both() / full, 0.5, 0.05);

    // Farther than the minimum distance a 3D sound gets quieter.
    engine->setSoundVolume(1.0f);
    sound->stop();
    tone->setDefaultMinDistance(1.0f);
    tone->setDefaultMaxDistance(1000.0f);
    Audio::Sound* near = engine->play3D(tone, {0, 0, 1}, true, false, false);
    const double nearLevel = render(0.2).both();
    near->setPosition({0, 0, 10});
    render(0.05);
    EXPECT_LT(render(0.2).both(), 0.3 * nearLevel);
}

TEST_F(OpenAlSoundEngineTest, StartedPausedSoundIsSilentUntilUnpaused)
{
    Audio::Sound* sound = engine->play2D(tone, false, true, false);
    ASSERT_TRUE(sound);
    EXPECT_LT(render(0.1).both(), 1e-4);
    EXPECT_FALSE(sound->isFinished());
    sound->setIsPaused(false);
    EXPECT_GT(render(0.1).both(), 0.05);
}

TEST_F(OpenAlSoundEngineTest, DroppedSoundPlaysToItsEndAndFreesItself)
{
    Audio::Sound* sound = engine->play2D(blip, false, true, false);
    ASSERT_TRUE(sound);
    sound->setIsPaused(false);
    sound->drop();
    engine->update();
    EXPECT_GT(render(0.1).both(), 0.05); // still playing after the drop
    EXPECT_TRUE(engine->isCurrentlyPlaying(blip));
    render(0.2);
    engine->update();
    EXPECT_FALSE(engine->isCurrentlyPlaying(blip));
    EXPECT_LT(render(0.1).both(), 1e-4);
}

TEST_F(OpenAlSoundEngineTest, TrackAtVolumeZeroKeepsPlaying)
{
    Audio::Sound* track = engine->play2D(tone, true, false, false);
    ASSERT_TRUE(track);
    track->setVolume(0.0f);
    render(0.3);
    engine->update();
    EXPECT_TRUE(engine->isCurrentlyPlaying(tone));
    EXPECT_FALSE(track->isFinished());
    track->setVolume(1.0f);
    render(0.05);
    EXPECT_GT(render(0.1).both(), 0.05);
}

TEST_F(OpenAlSoundEngineTest, StoppedAndRemovedSoundsGoQuiet)
{
    Audio::Sound* track = engine->play2D(tone, true, false, false);
    ASSERT_TRUE(track);
    track->stop();
    EXPECT_TRUE(track->isFinished());
    EXPECT_FALSE(engine->isCurrentlyPlaying(tone));
    track->drop();

    Audio::Sound* other = engine->play2D(tone, true, false, false);
    ASSERT_TRUE(other);
    engine->removeSoundSource(tone);
    EXPECT_EQ(nullptr, other->getSoundSource());
    EXPECT_TRUE(other->isFinished());
    other->setVolume(1.0f); // harmless on a sound without a voice
    EXPECT_LT(render(0.1).both(), 1e-4);
    other->drop();
    engine->update();
}

TEST_F(OpenAlSoundEngineTest, MoreSoundsThanVoicesAreRefusedNotCrashing)
{
    std::vector<Audio::Sound*> sounds;
    int refused = 0;
    for (int i = 0; i < 1200; ++i)
    {
        Audio::Sound* sound = engine->play3D(tone, {0, 0, 1}, true, true, false);
        if (sound)
            sounds.push_back(sound);
        else
            ++refused;
    }
    EXPECT_GE(sounds.size(), 500u); // every tracked slot of the game can hold a voice
    EXPECT_GT(refused, 0);
    for (Audio::Sound* sound : sounds)
    {
        sound->stop();
        sound->drop();
    }
    engine->update();
    EXPECT_TRUE(engine->play2D(tone, false, true, false)); // voices came back
}

TEST_F(OpenAlSoundEngineTest, NullSourceGivesNoSound)
{
    EXPECT_EQ(nullptr, engine->play2D(nullptr, false, false, false));
    EXPECT_EQ(nullptr, engine->play3D(nullptr, {}, false, false, false));
    EXPECT_FALSE(engine->isCurrentlyPlaying(nullptr));
}

TEST(OggDecoderTest, BadFilesDecodeToNothing)
{
    const auto folder = std::filesystem::temp_directory_path() / ("ogg-decoder-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string garbage = (folder / "garbage.ogg").string();
    std::ofstream(garbage) << "this is not an ogg file";
    const std::string empty = (folder / "empty.ogg").string();
    std::ofstream(empty).close();
    const std::string good = (folder / "good.ogg").string();
    ASSERT_EQ(0, std::system(("sox -q -n -r 22050 -c 1 " + good + " synth 0.5 sine 300").c_str()));
    // The first part of a real file: the headers are whole, the audio is cut short.
    const std::string truncated = (folder / "truncated.ogg").string();
    {
        std::ifstream in(good, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() * 2 / 3);
    }

    Audio::DecodedAudio audio;
    EXPECT_FALSE(Audio::decodeOggFile((folder / "missing.ogg").string(), audio));
    EXPECT_FALSE(Audio::decodeOggFile(garbage, audio));
    EXPECT_FALSE(Audio::decodeOggFile(empty, audio));
    EXPECT_TRUE(audio.samples.empty());

    ASSERT_TRUE(Audio::decodeOggFile(good, audio));
    EXPECT_EQ(1, audio.channels);
    EXPECT_EQ(22050, audio.sampleRate);
    EXPECT_NEAR(static_cast<double>(audio.samples.size()), 11025.0, 10.0);
    const size_t whole = audio.samples.size();

    // A truncated file keeps what could be decoded.
    if (Audio::decodeOggFile(truncated, audio))
    {
        EXPECT_LT(audio.samples.size(), whole);
    }

    std::unique_ptr<Audio::SoundEngine> engine(Audio::createLoopbackSoundEngine(rate));
    ASSERT_TRUE(engine);
    EXPECT_EQ(nullptr, engine->addSoundSourceFromFile(garbage));
    EXPECT_EQ(nullptr, engine->addSoundSourceFromFile((folder / "missing.ogg").string()));
    std::filesystem::remove_all(folder);
}

// A variable of the environment, given back as it was found.
struct SavedVariable
{
    explicit SavedVariable(const char* name) : name(name)
    {
        if (const char* value = std::getenv(name))
            saved = value;
    }
    ~SavedVariable()
    {
        if (saved)
            setenv(name, saved->c_str(), 1);
        else
            unsetenv(name);
    }
    const char* name;
    std::optional<std::string> saved;
};

// Without a sound card the libraries print their own errors while the device is looked for
// (OpenAL one line, ALSA eight); the game says it once in its log instead. Listing and opening
// through the ALSA driver leaves the terminal quiet whether or not a card is there, once the
// program's start has prepared the environment (a level the user set is kept).
// OpenAL Soft reads its log level once, when the library is first used in the process: the suite
// runs in a process of its own (one CTest test per suite), before any other sound test.
TEST(SoundDeviceProbeTest, ListingAndOpeningDevicesPrintsNothing)
{
    SavedVariable logLevel("ALSOFT_LOGLEVEL");
    SavedVariable drivers("ALSOFT_DRIVERS");
    setenv("ALSOFT_LOGLEVEL", "3", 1);
    Audio::prepareEnvironment();
    EXPECT_STREQ(std::getenv("ALSOFT_LOGLEVEL"), "3");
    unsetenv("ALSOFT_LOGLEVEL");
    Audio::prepareEnvironment();
    EXPECT_STREQ(std::getenv("ALSOFT_LOGLEVEL"), "0");

    setenv("ALSOFT_DRIVERS", "alsa", 1);
    ::testing::internal::CaptureStderr();
    {
        std::unique_ptr<Audio::SoundDeviceList> devices = Audio::createSoundDeviceList();
        std::unique_ptr<Audio::SoundEngine> engine(Audio::createSoundEngine(""));
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The sound manager opens its device while the render thread opens the window's display, which
// reads the environment: a variable added then can move the environment away under that reader
// (a crash in getenv). So listing and opening devices leave the environment as it is.
TEST(SoundEnvironmentTest, ListingAndOpeningDevicesLeaveTheEnvironmentAlone)
{
    SavedVariable logLevel("ALSOFT_LOGLEVEL");
    SavedVariable drivers("ALSOFT_DRIVERS");
    unsetenv("ALSOFT_LOGLEVEL");
    setenv("ALSOFT_DRIVERS", "null", 1);
    {
        std::unique_ptr<Audio::SoundDeviceList> devices = Audio::createSoundDeviceList();
        std::unique_ptr<Audio::SoundEngine> engine(Audio::createSoundEngine(""));
    }
    EXPECT_EQ(std::getenv("ALSOFT_LOGLEVEL"), nullptr);
}
}
