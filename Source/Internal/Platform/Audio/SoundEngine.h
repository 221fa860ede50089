#pragma once
// The sound-engine layer the game plays through: a device list, an engine opened on one device,
// sound sources preloaded from ".ogg" files and the sounds started from them. The interfaces are
// abstract so the sound manager can be driven by a fake engine in tests; createSoundEngine gives
// the real one (OpenAL Soft).
//
// Reference rules: a sound handed out by play2D/play3D belongs to the caller until the caller
// calls drop(); the engine keeps playing a dropped sound to its end (or until stopped) and then
// frees it in update(). Sources belong to the engine until removeSoundSource or its destruction.

#include <memory>
#include <string>
#include <vector>

namespace Audio
{
struct Vector
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

class SoundSource
{
public:
    virtual ~SoundSource() = default;
    virtual const std::string& getName() const = 0;
    // Files above this many bytes of decoded audio would be streamed; every file here is preloaded.
    virtual void setForcedStreamingThreshold(int bytes) = 0;
    virtual void setDefaultMinDistance(float distance) = 0;
    virtual void setDefaultMaxDistance(float distance) = 0;
    virtual float getDefaultMinDistance() const = 0;
    virtual float getDefaultMaxDistance() const = 0;
};

class Sound
{
public:
    virtual ~Sound() = default;
    virtual void setIsPaused(bool paused) = 0;
    virtual bool getIsPaused() const = 0;
    virtual void stop() = 0;
    virtual bool isFinished() const = 0;
    // Gives up the caller's reference; the engine frees the sound once it has finished.
    virtual void drop() = 0;
    virtual float getVolume() const = 0;
    virtual void setVolume(float volume) = 0;
    virtual void setPan(float pan) = 0; // -1 left .. 1 right, 2D sounds only
    virtual void setIsLooped(bool looped) = 0;
    virtual void setPosition(const Vector& position) = 0;
    virtual void setVelocity(const Vector& velocity) = 0;
    virtual void setPlaybackSpeed(float speed) = 0;
    virtual float getPlaybackSpeed() const = 0;
    virtual SoundSource* getSoundSource() const = 0;
};

class SoundEngine
{
public:
    virtual ~SoundEngine() = default;

    // Sources: a file decoded into memory once; null when the file cannot be read.
    virtual SoundSource* addSoundSourceFromFile(const std::string& path) = 0;
    virtual void removeSoundSource(SoundSource* source) = 0;

    // Sounds: null when the source is null or no voice is free. 2D sounds ignore the listener;
    // 3D positions are in listener space (the listener stays at the origin looking along +z).
    virtual Sound* play2D(SoundSource* source, bool looped, bool startPaused, bool enableEffects) = 0;
    virtual Sound* play3D(SoundSource* source, const Vector& position, bool looped, bool startPaused,
                          bool enableEffects) = 0;
    virtual bool isCurrentlyPlaying(SoundSource* source) const = 0;

    virtual void setRolloffFactor(float factor) = 0;
    virtual void setDefault3DSoundMinDistance(float distance) = 0;
    virtual void setDefault3DSoundMaxDistance(float distance) = 0;
    virtual void setDopplerEffectParameters(float dopplerFactor, float distanceFactor) = 0;
    virtual void setSoundVolume(float volume) = 0;
    virtual float getSoundVolume() const = 0;
    virtual void setListenerPosition(const Vector& position, const Vector& lookDirection, const Vector& velocity,
                                     const Vector& up) = 0;
    // Per-pass housekeeping: frees dropped sounds that have finished.
    virtual void update() = 0;
};

// The output devices: index 0 is the default device.
class SoundDeviceList
{
public:
    virtual ~SoundDeviceList() = default;
    virtual int getDeviceCount() const = 0;
    virtual const std::string& getDeviceId(int index) const = 0;
    virtual const std::string& getDeviceDescription(int index) const = 0;
};

// Sets what the sound library reads from the environment at its first use: its log level 0, so
// that listing and opening devices on a machine without a sound card print nothing, unless the
// user set a level. It changes the process's environment, which another thread may be reading
// at the same time (the X library does while it opens a window's display): call it at the
// program's start, before any other thread. The engine itself never changes the environment.
void prepareEnvironment();

std::unique_ptr<SoundDeviceList> createSoundDeviceList();
// Null when the device cannot be opened. An empty id opens the default device.
SoundEngine* createSoundEngine(const std::string& deviceId);
// An engine that renders into memory instead of a device (OpenAL's loopback device), stereo
// float samples at the given rate; for tests and tools. Null when loopback is unavailable.
SoundEngine* createLoopbackSoundEngine(int sampleRate);
// Renders frames of a loopback engine as interleaved stereo floats; nothing for other engines.
bool renderLoopback(SoundEngine* engine, int frames, std::vector<float>& stereoSamples);
}
