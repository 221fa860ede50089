// The sound engine on OpenAL Soft. Sources are decoded into OpenAL buffers once; every sound is
// an OpenAL source voice on such a buffer. Positions come in the game's listener space (left-
// handed: +x right, +y up, +z ahead) and are turned into OpenAL's right-handed space by negating z.

#include "Platform/Audio/SoundEngine.h"
#include "Platform/Audio/OggDecoder.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace Audio
{
namespace
{
// Voices asked of OpenAL: enough for every tracked slot plus effects and music. A request beyond
// what the device grants gets no sound (null), never a crash.
constexpr ALCint monoVoices = 768;
constexpr ALCint stereoVoices = 64;

class OpenAlEngine;

// A decoded file in an OpenAL buffer. The engine deletes the buffer, not this class. The distances
// are read when play3D starts a sound, so a change does not reach sounds already made.
class OpenAlSource : public SoundSource
{
public:
    OpenAlSource(const std::string& name, ALuint buffer, int channels)
        : name(name), buffer(buffer), channels(channels)
    {
    }
    const std::string& getName() const override { return name; }
    void setForcedStreamingThreshold(int bytes) override { streamingThreshold = bytes; }
    void setDefaultMinDistance(float distance) override { minDistance = distance; }
    void setDefaultMaxDistance(float distance) override { maxDistance = distance; }
    float getDefaultMinDistance() const override { return minDistance; }
    float getDefaultMaxDistance() const override { return maxDistance; }

    std::string name;
    ALuint buffer;
    int channels;
    int streamingThreshold = 0;
    float minDistance = -1.0f; // negative: the engine's default
    float maxDistance = -1.0f;
};

// One playing of a source. It starts paused, and the first setIsPaused(false) plays it. Once
// finished it loses its voice but stays valid for its owner; the engine's update erases it when it
// is both finished and dropped.
class OpenAlSound : public Sound
{
public:
    OpenAlSound(OpenAlEngine& engine, OpenAlSource* source, ALuint voice, bool spatial)
        : engine(engine), source(source), voice(voice), spatial(spatial)
    {
    }
    ~OpenAlSound() override { releaseVoice(); }

    void setIsPaused(bool paused) override;
    bool getIsPaused() const override { return paused; }
    void stop() override;
    bool isFinished() const override;
    // Just a mark: the sound plays on to its end and is then erased by update, so the caller
    // should not use the pointer afterwards. A looped sound has no end and needs a stop.
    void drop() override { dropped = true; }
    float getVolume() const override { return volume; }
    void setVolume(float value) override;
    void setPan(float pan) override;
    void setIsLooped(bool looped) override;
    void setPosition(const Vector& position) override;
    void setVelocity(const Vector& velocity) override;
    void setPlaybackSpeed(float speed) override;
    float getPlaybackSpeed() const override { return speed; }
    SoundSource* getSoundSource() const override { return source; }

    // Works on the current context, so the caller activates the engine first. Detaching the buffer
    // is what allows it to be deleted later, and the zeroed voice makes a second call do nothing.
    void releaseVoice()
    {
        if (voice)
        {
            alSourceStop(voice);
            alSourcei(voice, AL_BUFFER, 0);
            alDeleteSources(1, &voice);
            voice = 0;
        }
    }

    OpenAlEngine& engine;
    // Becomes null when the source is removed while the sound still exists.
    OpenAlSource* source;
    // 0 once the voice is given back; the setters then leave OpenAL alone.
    ALuint voice;
    bool spatial; // 3D sounds take positions and velocities; 2D sounds take a pan
    bool paused = true;
    // Tells a sound that was not played yet from one that has ended, as neither is playing.
    bool started = false;
    bool stopped = false;
    bool dropped = false;
    float volume = 1.0f;
    float speed = 1.0f;
};

// Owns the device, the context, the sources and the sounds; the pointers it hands out are
// borrowed. Methods that call OpenAL first make this engine's context current.
class OpenAlEngine : public SoundEngine
{
public:
    OpenAlEngine(ALCdevice* device, ALCcontext* context, bool loopback)
        : device(device), context(context), loopback(loopback)
    {
        activate();
        // Volume falls with distance beyond the minimum distance: with minimum 1 and rolloff 1, a
        // sound at distance 4 has gain 1 / (1 + 3) = 0.25. Nearer than the minimum it gets no
        // louder, and beyond the maximum no quieter.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    }

    ~OpenAlEngine() override
    {
        // The order matters: sounds let go of their buffers before the buffers are deleted, the
        // context is made non-current before it is destroyed, and the device is closed when no
        // context is left on it.
        activate();
        sounds.clear();
        for (auto& source : sources)
            alDeleteBuffers(1, &source->buffer);
        sources.clear();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
    }

    // OpenAL has one current context per process; tests may hold more than one engine.
    void activate() const
    {
        if (alcGetCurrentContext() != context)
            alcMakeContextCurrent(context);
    }

    SoundSource* addSoundSourceFromFile(const std::string& path) override
    {
        DecodedAudio audio;
        if (!decodeOggFile(path, audio))
            return nullptr;
        activate();
        // Clears an older error, so the check below speaks for these calls alone.
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        // OpenAL copies the samples, so the decoded audio can go at the end of this method. The
        // size is in bytes: 44100 samples are 88200.
        alBufferData(buffer, audio.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, audio.samples.data(),
                     static_cast<ALsizei>(audio.samples.size() * sizeof(int16_t)), audio.sampleRate);
        if (alGetError() != AL_NO_ERROR)
        {
            if (alIsBuffer(buffer))
                alDeleteBuffers(1, &buffer);
            return nullptr;
        }
        // Held by pointer, so the returned address stays valid when the vector grows.
        sources.push_back(std::make_unique<OpenAlSource>(path, buffer, audio.channels));
        return sources.back().get();
    }

    void removeSoundSource(SoundSource* source) override
    {
        activate();
        // A null or unknown source is not found and nothing happens.
        auto it = std::find_if(sources.begin(), sources.end(), [&](auto& s) { return s.get() == source; });
        if (it == sources.end())
            return;
        // Sounds of the source stop and lose it first: OpenAL cannot delete a buffer in use.
        for (auto& sound : sounds)
        {
            if (sound->source == source)
            {
                sound->releaseVoice();
                sound->stopped = true;
                sound->source = nullptr;
            }
        }
        alDeleteBuffers(1, &(*it)->buffer);
        sources.erase(it);
    }

    // The voice is fixed to the listener with no rolloff, so neither the listener's movement nor a
    // distance changes its loudness; setPan later moves it.
    Sound* play2D(SoundSource* source, bool looped, bool startPaused, bool) override
    {
        OpenAlSound* sound = createSound(source, looped, false);
        if (!sound)
            return nullptr;
        alSourcei(sound->voice, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(sound->voice, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(sound->voice, AL_ROLLOFF_FACTOR, 0.0f);
        // Started last, so the first samples already play with the right settings.
        if (!startPaused)
            sound->setIsPaused(false);
        return sound;
    }

    Sound* play3D(SoundSource* source, const Vector& position, bool looped, bool startPaused, bool) override
    {
        OpenAlSound* sound = createSound(source, looped, true);
        if (!sound)
            return nullptr;
        // The source must have come from this engine; the cast does not check it.
        auto* alSource = static_cast<OpenAlSource*>(source);
        alSourcei(sound->voice, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcef(sound->voice, AL_ROLLOFF_FACTOR, rolloff);
        // A distance of 0 or more set on the source wins over the engine's default. OpenAL places
        // mono buffers in space; stereo ones play without position or distance.
        alSourcef(sound->voice, AL_REFERENCE_DISTANCE, alSource->minDistance >= 0.0f ? alSource->minDistance : minDistance);
        alSourcef(sound->voice, AL_MAX_DISTANCE, alSource->maxDistance >= 0.0f ? alSource->maxDistance : maxDistance);
        sound->setPosition(position);
        if (!startPaused)
            sound->setIsPaused(false);
        return sound;
    }

    bool isCurrentlyPlaying(SoundSource* source) const override
    {
        // Sounds whose source was removed hold null, so the check of source keeps a null argument
        // from matching them.
        for (auto& sound : sounds)
            if (sound->source == source && source && !sound->paused && !sound->isFinished())
                return true;
        return false;
    }

    // Rolloff and default distances are stored for later play3D calls; voices already made keep
    // theirs.
    void setRolloffFactor(float factor) override { rolloff = factor; }
    void setDefault3DSoundMinDistance(float distance) override { minDistance = distance; }
    void setDefault3DSoundMaxDistance(float distance) override { maxDistance = distance; }
    // A distance factor of 2 gives a speed of sound of 686.6; 0 or less counts as 1.
    void setDopplerEffectParameters(float dopplerFactor, float distanceFactor) override
    {
        activate();
        alDopplerFactor(dopplerFactor);
        // OpenAL's speed of sound is in units per second; a larger distance factor means
        // more world units per metre, that is a proportionally larger speed in world units.
        alSpeedOfSound(343.3f * (distanceFactor > 0.0f ? distanceFactor : 1.0f));
    }

    void setSoundVolume(float value) override
    {
        activate();
        // Negative values become 0; there is no upper limit here.
        volume = std::max(0.0f, value);
        alListenerf(AL_GAIN, volume);
    }
    float getSoundVolume() const override { return volume; }

    void setListenerPosition(const Vector& position, const Vector& look, const Vector& velocity, const Vector& up) override
    {
        activate();
        alListener3f(AL_POSITION, position.x, position.y, -position.z);
        alListener3f(AL_VELOCITY, velocity.x, velocity.y, -velocity.z);
        // Look and up in one array, as AL_ORIENTATION expects, with z negated like the position:
        // (0, 0, 1) ahead becomes (0, 0, -1).
        const ALfloat orientation[6] = {look.x, look.y, -look.z, up.x, up.y, -up.z};
        alListenerfv(AL_ORIENTATION, orientation);
    }

    // Has to run regularly, or ended sounds keep their voices until the next sound is created. A
    // paused sound does not count as finished and stays.
    void update() override
    {
        activate();
        for (auto it = sounds.begin(); it != sounds.end();)
        {
            OpenAlSound& sound = **it;
            if (sound.isFinished())
            {
                if (sound.dropped)
                {
                    // erase returns the next element, so the step at the loop's end is skipped.
                    it = sounds.erase(it);
                    continue;
                }
                // Keep the object for its owner, but give its voice back.
                sound.stopped = true;
                sound.releaseVoice();
            }
            ++it;
        }
    }

    // Mixes the next frames into memory instead of a sound card. On an engine with a real device
    // it returns false and leaves samples as they were.
    bool render(int frames, std::vector<float>& samples)
    {
        if (!loopback || frames <= 0)
            return false;
        static auto renderSamples =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!renderSamples)
            return false;
        // Two floats per frame, left and right: 512 frames need 1024. This must match the format
        // createLoopbackSoundEngine asks for.
        samples.assign(static_cast<size_t>(frames) * 2, 0.0f);
        renderSamples(device, samples.data(), frames);
        return true;
    }

    size_t liveSounds() const { return sounds.size(); }

private:
    // Common part of play2D and play3D: takes a voice, ties it to the source's buffer and leaves
    // it unplayed, so the caller can finish the settings. Returns null without a source or a free
    // voice.
    OpenAlSound* createSound(SoundSource* source, bool looped, bool spatial)
    {
        if (!source)
            return nullptr;
        activate();
        update(); // finished sounds give their voices back before a new one is asked for
        // An old error would otherwise look like a refused voice.
        alGetError();
        ALuint voice = 0;
        alGenSources(1, &voice);
        if (alGetError() != AL_NO_ERROR || voice == 0)
            return nullptr; // every voice in use: refuse this sound
        auto* alSource = static_cast<OpenAlSource*>(source);
        alSourcei(voice, AL_BUFFER, static_cast<ALint>(alSource->buffer));
        alSourcei(voice, AL_LOOPING, looped ? AL_TRUE : AL_FALSE);
        alSourcef(voice, AL_GAIN, 1.0f);
        sounds.push_back(std::make_unique<OpenAlSound>(*this, alSource, voice, spatial));
        return sounds.back().get();
    }

    ALCdevice* device;
    ALCcontext* context;
    bool loopback;
    float rolloff = 1.0f;
    float minDistance = 1.0f;
    float maxDistance = 1000000000.0f;
    float volume = 1.0f;
    std::vector<std::unique_ptr<OpenAlSource>> sources;
    std::vector<std::unique_ptr<OpenAlSound>> sounds;
};

void OpenAlSound::setIsPaused(bool value)
{
    // A stopped sound cannot be started again; just the flag is kept.
    if (!voice || stopped)
    {
        paused = value;
        return;
    }
    engine.activate();
    // Acts on a change alone: alSourcePlay on a voice that is already playing would start it over,
    // while on a paused one it goes on from where it was.
    if (value && !paused)
        alSourcePause(voice);
    else if (!value && paused)
    {
        alSourcePlay(voice);
        started = true;
    }
    paused = value;
}

// The voice stays with the sound until the next update; the flag makes isFinished true right away.
void OpenAlSound::stop()
{
    if (voice)
    {
        engine.activate();
        alSourceStop(voice);
    }
    stopped = true;
}

bool OpenAlSound::isFinished() const
{
    if (stopped || !voice)
        return true;
    // A voice that has not been played is not finished, or update would take it back before its
    // start.
    if (!started)
        return false;
    engine.activate();
    // Preset so that a failed query counts as finished.
    ALint state = AL_STOPPED;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    return state == AL_STOPPED;
}

void OpenAlSound::setVolume(float value)
{
    // Kept even without a voice, so getVolume returns the last value set.
    volume = std::max(0.0f, value);
    if (!voice)
        return;
    engine.activate();
    alSourcef(voice, AL_GAIN, volume);
}

// Places the voice on a half circle of radius 1 ahead of the listener: pan 0.6 gives (0.6, 0,
// -0.8), pan 1 gives (1, 0, 0). The clamp keeps the square root's argument from going negative.
void OpenAlSound::setPan(float pan)
{
    if (!voice)
        return;
    engine.activate();
    pan = std::clamp(pan, -1.0f, 1.0f);
    if (!spatial)
        alSource3f(voice, AL_POSITION, pan, 0.0f, -std::sqrt(1.0f - pan * pan));
}

// Also works during play: with looping switched off, the sound ends at the end of its current
// pass.
void OpenAlSound::setIsLooped(bool looped)
{
    if (!voice)
        return;
    engine.activate();
    alSourcei(voice, AL_LOOPING, looped ? AL_TRUE : AL_FALSE);
}

void OpenAlSound::setPosition(const Vector& position)
{
    // A 2D sound keeps its pan in the voice's position, so a position set here would overwrite it.
    if (!voice || !spatial)
        return;
    engine.activate();
    alSource3f(voice, AL_POSITION, position.x, position.y, -position.z);
}

void OpenAlSound::setVelocity(const Vector& velocity)
{
    if (!voice || !spatial)
        return;
    engine.activate();
    alSource3f(voice, AL_VELOCITY, velocity.x, velocity.y, -velocity.z);
}

void OpenAlSound::setPlaybackSpeed(float value)
{
    // 0 or less falls back to normal speed. AL_PITCH changes pitch and tempo together: 2 plays an
    // octave higher in half the time.
    speed = value > 0.0f ? value : 1.0f;
    if (!voice)
        return;
    engine.activate();
    alSourcef(voice, AL_PITCH, speed);
}

class OpenAlDeviceList : public SoundDeviceList
{
public:
    OpenAlDeviceList()
    {
        // With this extension OpenAL lists every output; without it the basic list is used.
        // Default name and list must come from the same kind, or the search below would not match.
        const bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT");
        const char* defaultName = alcGetString(nullptr, all ? ALC_DEFAULT_ALL_DEVICES_SPECIFIER : ALC_DEFAULT_DEVICE_SPECIFIER);
        const char* list = alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
        // The list is one block of names, each ended by a zero, with an empty name at the end.
        // Stepping by length plus one reaches the next name.
        for (const char* name = list; name && *name; name += std::strlen(name) + 1)
            names.push_back(name);
        // The default device comes first.
        if (defaultName && *defaultName)
        {
            auto it = std::find(names.begin(), names.end(), std::string(defaultName));
            // Moves one name and keeps the order of the others: A, B, C with default C becomes C,
            // A, B.
            if (it != names.end())
                std::rotate(names.begin(), it, it + 1);
        }
    }
    int getDeviceCount() const override { return static_cast<int>(names.size()); }
    // Name and id are the same string; an index out of range throws.
    const std::string& getDeviceId(int index) const override { return names.at(index); }
    const std::string& getDeviceDescription(int index) const override { return names.at(index); }

private:
    std::vector<std::string> names;
};

// Pairs of name and value, closed by 0.
const ALCint contextAttributes[] = {ALC_MONO_SOURCES, monoVoices, ALC_STEREO_SOURCES, stereoVoices, 0};

// Looking for a sound device on a machine without a sound card makes the libraries print their
// own errors on the terminal: OpenAL Soft one line, the ALSA library eight more. The game logs
// one line of its own when no device opens, so while devices are listed and opened both stay
// quiet. OpenAL Soft reads its log level once, before its first use, from the environment that
// prepareEnvironment set at the program's start. ALSA's error handler is set through the library
// OpenAL loads itself (when present), and its default handler comes back once the device is open.
class QuietDeviceProbe
{
public:
    // Without the library or its function nothing is changed, and the destructor skips the same
    // steps.
    QuietDeviceProbe()
    {
        alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (alsa)
            setHandler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (setHandler)
            setHandler(&ignoreAlsaError);
    }
    ~QuietDeviceProbe()
    {
        // Before dlclose, since the function lies in that library.
        if (setHandler)
            setHandler(nullptr);
        if (alsa)
            dlclose(alsa);
    }
    // A copy would restore the handler and close the library a second time.
    QuietDeviceProbe(const QuietDeviceProbe&) = delete;
    QuietDeviceProbe& operator=(const QuietDeviceProbe&) = delete;

private:
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(ErrorHandler);
    static void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

    void* alsa = nullptr;
    SetHandler setHandler = nullptr;
};
}

void prepareEnvironment()
{
    // A level the user set in ALSOFT_LOGLEVEL is kept.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
}

std::unique_ptr<SoundDeviceList> createSoundDeviceList()
{
    // Lives until the list is built, as the enumeration happens in its constructor.
    QuietDeviceProbe quiet;
    return std::make_unique<OpenAlDeviceList>();
}

// Returns null when no device or context can be had. On success the engine owns both and the
// caller owns the engine.
SoundEngine* createSoundEngine(const std::string& deviceId)
{
    ALCdevice* device = nullptr;
    {
        // The inner block ends the quiet time as soon as the open call is done.
        QuietDeviceProbe quiet;
        // An empty id becomes null, which asks OpenAL for its default device.
        device = alcOpenDevice(deviceId.empty() ? nullptr : deviceId.c_str());
    }
    if (!device)
        return nullptr;
    ALCcontext* context = alcCreateContext(device, contextAttributes);
    if (!context)
    {
        // No engine exists yet to own the device, so it is closed here.
        alcCloseDevice(device);
        return nullptr;
    }
    return new OpenAlEngine(device, context, false);
}

// Makes an engine without a sound card: nothing is mixed until renderLoopback asks for frames.
SoundEngine* createLoopbackSoundEngine(int sampleRate)
{
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return nullptr;
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!openLoopback)
        return nullptr;
    ALCdevice* device = openLoopback(nullptr);
    if (!device)
        return nullptr;
    // Stereo floats at the caller's rate, with HRTF off so that no head filter changes the output.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, sampleRate, ALC_MONO_SOURCES, monoVoices, ALC_STEREO_SOURCES,
                                 stereoVoices, ALC_HRTF_SOFT, ALC_FALSE, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context)
    {
        alcCloseDevice(device);
        return nullptr;
    }
    return new OpenAlEngine(device, context, true);
}

bool renderLoopback(SoundEngine* engine, int frames, std::vector<float>& stereoSamples)
{
    // A null engine or one of another class gives null here, and the call returns false.
    auto* openAl = dynamic_cast<OpenAlEngine*>(engine);
    if (!openAl)
        return false;
    openAl->activate();
    return openAl->render(frames, stereoSamples);
}
}
