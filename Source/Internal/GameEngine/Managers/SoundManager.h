#pragma once
// The one audio singleton: plays the game's 122 sounds by sound id (music on two cross-fading
// channels, one-shot effects in 2D or at a world position, tracked sounds that follow an object,
// contact sounds), keeps the listener and the master fade, and owns the sound settings of
// "Sound.xml" with their option lists. Without an output device it stays in existence with audio
// off: every sound operation returns at once while the settings still work.

#include "GameEngine/Managers/Subsystems/OptionEntry.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Ogre
{
class UTFString;
}

namespace Audio
{
class Sound;
class SoundEngine;
class SoundSource;
}

// Sound ids 0..121: 0-17 music tracks, 18-121 effects. Ids outside that range are ignored.
typedef int SoundId;


class SoundManager
{
public:
    static constexpr int soundCount = 122;
    static constexpr int trackedSlotCount = 500;

    // Opens the first output device that gives an engine (or takes the one opened ahead);
    // without one, audio stays off.
    SoundManager();
    // Runs on the given engine (owned from here on); a null engine means audio off.
    explicit SoundManager(Audio::SoundEngine* engine);
    ~SoundManager();

    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Where the manager reads real milliseconds, random numbers and the engine-language texts.
    // The defaults use the game clock, the random generator and the engine language when they
    // exist; tests put their own in place before constructing (static, used by the constructor).
    static void setRealTimeSource(std::function<uint32_t()> source);
    static void setRandomSource(std::function<float(float, float)> source);
    static void setTextSource(std::function<std::string(int)> source);
    static void setSettingsPath(const std::string& path); // default "..//Configuration//Options//Sound.xml"
    static void restoreDefaultSources();
    // Starts opening the output device on a thread of its own: the audio library probes its
    // drivers for a good part of a second, which the game spends on its graphics set-up instead.
    // The next manager made with the default constructor waits for that device and runs on it.
    static void openDeviceAhead();
    // Waits for a device opened ahead that no manager took, and closes it (a failed start-up).
    static void closeDeviceOpenedAhead();

    // State reset before every new state.
    void reset();

    // Effects.
    void playEffect(const SoundId& id, const Ogre::Vector3& position, float volume, float pitchSpread = 0.0f);
    void playContactSound(const SoundId& id, const Ogre::Vector3& position, const Ogre::Vector3& velocity,
                          float volume, float pitchSpread = 0.0f);
    bool isNonPositional(const SoundId& id) const;
    unsigned getLastPlayTime(const SoundId& id) const;

    // Tracked sounds: a slot per caller, updated every frame.
    int startTrackedEffect(const SoundId& id);
    void playSound3D(float intensity, int slot, const Ogre::Vector3& position);
    void playSound3DLowGain(float intensity, int slot, const Ogre::Vector3& position);
    void stopTrackedEffect(int slot);

    // Listener.
    void setListener(const Ogre::Vector3& position, const Ogre::Quaternion& orientation, const Ogre::Vector3& velocity);
    Ogre::Vector3 toListenerSpace(const Ogre::Vector3& point) const;
    Ogre::Vector3 toListenerVelocity(const Ogre::Vector3& velocity) const;

    // Master fade and the per-pass updates (main loop: updateMusic, updateSounds, updateEngine).
    void startMasterFade(float target, float seconds);
    void updateSounds();
    void updateEngine();

    // Music.
    void playMusic(const SoundId& id, bool looped);
    void crossfadeMusic(const SoundId& id, bool looped, float seconds);
    bool isPlaying(const SoundId& id) const;
    void updateMusic();
    // The music factor outside the options (the attract loop of the home menus silences music and
    // brings it back); the options derive it from the music switch again.
    void setMusicFactor(float factor) { musicFactor = factor; }
    // The in-world sound switch (a knocker button): 1.0 lets the effects play at their volume,
    // 0.0 silences every effect started from then on.
    void setSoundSwitch(float value) { soundSwitch = std::clamp(value, 0.0f, 1.0f); }
    float getSoundSwitch() const { return soundSwitch; }
    // Multiplies the present volume of every music sound (channels A and B, incoming and outgoing
    // track; each sound once) by music factor x master volume / 100. Nothing while audio is off.
    void scaleMusicVolumes();

    // Sound options.
    void loadSettings();
    bool saveSettings() const;
    void buildMasterVolumeOptions();
    void buildMusicOptions();
    void validateSettings();
    void fillMasterVolumeTexts(std::vector<Ogre::UTFString>& texts) const;
    void fillMusicTexts(std::vector<Ogre::UTFString>& texts);
    unsigned getMasterVolumeIndex() const;
    unsigned getMusicEnabledIndex() const;
    void selectMasterVolume(unsigned index);
    void selectMusicEnabled(unsigned index);
    void applyVolumeSettings();

    // Read access for the game object, the screens and tests.
    bool isAudioOn() const { return audioOn; }
    int getMasterVolume() const { return masterVolume; }
    bool isMusicEnabled() const { return musicEnabled; }
    float getMusicFactor() const { return musicFactor; }
    float getMasterFade() const { return fadeCurrent; }
    Audio::SoundEngine* getEngine() const { return engine; }
    Audio::Sound* getMusicChannelA() const { return channelA; }
    Audio::Sound* getMusicChannelB() const { return channelB; }
    const std::string& getSoundPath(const SoundId& id) const;
    const std::vector<OptionEntry>& getMasterVolumeOptions() const { return masterVolumeOptions; }
    const std::vector<OptionEntry>& getMusicOptions() const { return musicOptions; }

    // The per-id volume factor, held to 0..1 (a value that is not a number counts as 0); ids
    // outside the table are ignored, and read as 0.
    void setVolumeFactor(const SoundId& id, float factor);
    float getVolumeFactor(const SoundId& id) const;
    // The quiet show of the selection screens: tracked sounds stop following their callers and
    // every id that is positional now, and each of alsoSilenced, gets the volume factor 0. Returns
    // the ids it silenced (none while audio is off), for restoreAfterShowcase.
    std::vector<SoundId> silenceForShowcase(const std::vector<SoundId>& alsoSilenced);
    // Undoes silenceForShowcase: tracked sounds follow again, the silenced ids play at full volume.
    void restoreAfterShowcase(const std::vector<SoundId>& silenced);

    // Fields other parts use directly: the versus mode clears positionalSounds; the selection
    // screens clear trackedUpdates and set volume factors; reset restores them.
    bool positionalSounds = true;
    bool trackedUpdates = true;
    float volumeFactors[soundCount];

private:
    void initialise();
    bool validId(const SoundId& id) const { return id >= 0 && id < soundCount; }
    Audio::Sound* startEffect(const SoundId& id, const Ogre::Vector3& position, float volume, float pitchSpread,
                              bool& positional);
    void updateTracked(float intensity, int slot, const Ogre::Vector3& position, float gainPerIntensity);
    void stopAndDrop(Audio::Sound*& sound);
    static const std::string& settingsFilePath();
    // Engine-language texts 254 (on), 255 (off) and 256 (the music row's name).
    static std::string engineText(int index);
    uint32_t now() const;
    float elapsedSeconds(uint32_t since) const;
    float musicLevel() const { return musicFactor * masterVolume / 100.0f; }

    bool audioOn = true;
    int masterVolume = 100;
    float effectsFactor = 0.3f;
    float musicFactor = 1.0f;
    float soundSwitch = 1.0f;
    bool musicEnabled = true;
    Audio::SoundEngine* engine = nullptr; // owned

    unsigned lastPlayTimes[soundCount];
    std::string paths[soundCount];
    Audio::SoundSource* sources[soundCount];
    std::vector<Audio::Sound*> trackedSlots; // null = free
    float squaredAudibleRange = 2250000.0f;

    Ogre::Vector3 listenerPosition = Ogre::Vector3::ZERO;
    Ogre::Quaternion listenerOrientation = Ogre::Quaternion::IDENTITY;
    Ogre::Quaternion inverseListenerOrientation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 listenerVelocity = Ogre::Vector3::ZERO;

    Audio::Sound* channelA = nullptr;
    Audio::Sound* channelB = nullptr;
    Audio::Sound* incomingTrack = nullptr;
    Audio::Sound* outgoingTrack = nullptr;
    float crossfadeProgress = 1.0f;
    float crossfadeSeconds = 1.0f;
    uint32_t crossfadeStart = 0;

    float fadeCurrent = 1.0f;
    float fadeStart = 1.0f;
    float fadeTarget = 1.0f;
    float fadeSeconds = 0.0f;
    uint32_t fadeStartTime = 0;

    std::vector<OptionEntry> masterVolumeOptions;
    std::vector<OptionEntry> musicOptions;
};
