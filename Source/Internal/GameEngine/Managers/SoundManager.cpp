/*
 * Runs the sound engine from device opening to shutdown, except for music starts and cross-fades.
 * Construction takes a device, reads the settings and loads one source per sound id; if no engine
 * came, it stops after the settings and audioOn stays false. One-shot effects go through
 * startEffect, which returns a paused sound for its caller to finish and release, while tracked
 * effects keep a slot that the owner updates and frees. World positions are converted to listener
 * space before they reach the engine, so setListener must run before sounds are placed. The master
 * fade advances only when updateSounds is called.
 */
#include "GameEngine/Managers/SoundManager.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Audio/SoundTable.h"
#include "Platform/Audio/SoundEngine.h"

#include <algorithm>
#include <future>

namespace
{
// An empty function here means the built-in default is used: now(), startEffect and engineText
// each test for it before calling.
std::function<uint32_t()> realTimeSource;
std::function<float(float, float)> randomSource;
std::function<std::string(int)> textSource;
std::string settingsPath = "..//Configuration//Options//Sound.xml";

Audio::Vector toAudio(const Ogre::Vector3& v)
{
    return Audio::Vector{v.x, v.y, v.z};
}

// The first output device that gives an engine; null when there is none.
Audio::SoundEngine* openFirstDevice()
{
    // A null device list counts as zero devices, so the loop is skipped and the caller gets null.
    std::unique_ptr<Audio::SoundDeviceList> devices = Audio::createSoundDeviceList();
    const int count = devices ? devices->getDeviceCount() : 0;
    for (int index = 0; index < count; ++index)
    {
        if (Audio::SoundEngine* engine = Audio::createSoundEngine(devices->getDeviceId(index)))
        {
            logLine("Sound output on \"" + devices->getDeviceDescription(index) + "\".");
            return engine;
        }
    }
    logLine("No sound output device could be opened: the game runs without sound.", 1);
    return nullptr;
}

// The device being opened ahead (see SoundManager::openDeviceAhead); only the logic thread
// starts and takes it.
std::future<Audio::SoundEngine*> deviceAhead;

// get() blocks until the opening thread is done and leaves the future invalid, so the device is
// handed out once and a later manager opens its own. If the thread found no device, its null is
// passed on without a second try.
Audio::SoundEngine* takeDevice()
{
    if (!deviceAhead.valid())
        return openFirstDevice();
    return deviceAhead.get();
}
}

void SoundManager::openDeviceAhead()
{
    // The future stays valid while the device is opening and until it is taken, so repeated calls
    // start one thread. launch::async matters: a deferred task would do the slow opening only
    // inside get().
    if (!deviceAhead.valid())
        deviceAhead = std::async(std::launch::async, openFirstDevice);
}

void SoundManager::closeDeviceOpenedAhead()
{
    // get() also invalidates the future, so a second call does nothing. Deleting the null of a
    // failed opening is harmless.
    if (deviceAhead.valid())
        delete deviceAhead.get();
}

float SoundManager::elapsedSeconds(uint32_t since) const
{
    // Signed difference: correct across the counter's wrap, and never negative.
    const int32_t ms = static_cast<int32_t>(now() - since);
    // With since at 0xFFFFFFF0 and now() at 0x10 the difference is 32 ms, giving 0.032. A gap of
    // 2^31 ms or more, about 24.8 days, turns negative and reads as 0.
    return ms > 0 ? ms * 0.001f : 0.0f;
}

void SoundManager::setRealTimeSource(std::function<uint32_t()> source)
{
    realTimeSource = std::move(source);
}

void SoundManager::setRandomSource(std::function<float(float, float)> source)
{
    randomSource = std::move(source);
}

void SoundManager::setTextSource(std::function<std::string(int)> source)
{
    textSource = std::move(source);
}

void SoundManager::setSettingsPath(const std::string& path)
{
    settingsPath = path;
}

// Emptied functions test false, which brings the built-in defaults back. The path must match the
// initial value of settingsPath above.
void SoundManager::restoreDefaultSources()
{
    realTimeSource = nullptr;
    randomSource = nullptr;
    textSource = nullptr;
    settingsPath = "..//Configuration//Options//Sound.xml";
}

const std::string& SoundManager::settingsFilePath()
{
    return settingsPath;
}

std::string SoundManager::engineText(int index)
{
    // The source, when set, answers for every index; the fixed words below are used only without
    // one.
    if (textSource)
        return textSource(index);
    // Without the engine language (tools, tests): plain English.
    switch (index)
    {
    case 254: return "ON";
    case 255: return "OFF";
    default: return "MUSIC";
    }
}

uint32_t SoundManager::now() const
{
    if (realTimeSource)
        return realTimeSource();
    // Without a clock time stands at 0, so fades with a positive length make no progress.
    return Singleton<GameClock>::instance ? Singleton<GameClock>::instance->realMs : 0;
}

SoundManager::SoundManager() : SoundManager(takeDevice())
{
}

SoundManager::SoundManager(Audio::SoundEngine* engine) : engine(engine)
{
    // Set before initialise(), which uses it to decide whether to go beyond the settings. The
    // arrays are filled even without an engine, so the getters return defined values when audio is
    // off.
    audioOn = engine != nullptr;
    std::fill(std::begin(volumeFactors), std::end(volumeFactors), 1.0f);
    std::fill(std::begin(lastPlayTimes), std::end(lastPlayTimes), 0u);
    std::fill(std::begin(sources), std::end(sources), nullptr);
    if (engine)
    {
        engine->setRolloffFactor(1.0f);
        engine->setDefault3DSoundMinDistance(1.0f);
        engine->setDefault3DSoundMaxDistance(10000.0f);
        engine->setDopplerEffectParameters(1.0f, 1.0f);
    }
    initialise();
}

// The order matters: defaults first, because loadSettings changes only what the file provides,
// then the option lists, because validateSettings checks the loaded values against them. All of
// this runs before the audio test, so the options work without a device.
void SoundManager::initialise()
{
    masterVolume = 100;
    effectsFactor = 0.3f;
    musicEnabled = true;
    musicFactor = 1.0f;

    loadSettings();
    buildMasterVolumeOptions();
    buildMusicOptions();
    validateSettings();
    if (!audioOn)
        return;

    setListener(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, Ogre::Vector3::ZERO);

    for (int id = 0; id < soundCount; ++id)
        paths[id] = SoundTable::filePath(id);

    int missing = 0;
    for (int id = 0; id < soundCount; ++id)
    {
        sources[id] = engine->addSoundSourceFromFile(paths[id]);
        if (!sources[id])
        {
            // The id stays silent: every request for it gets no sound.
            logLine("Sound file \"" + paths[id] + "\" could not be loaded; sound " + std::to_string(id) +
                    " stays silent.", 1);
            ++missing;
            continue;
        }
        sources[id]->setForcedStreamingThreshold(134217728);
    }
    if (missing)
        logLine(std::to_string(missing) + " of " + std::to_string(soundCount) + " sound files are missing.", 1);

    float largestMaxDistance = 0.0f;
    for (int id = 0; id < soundCount; ++id)
    {
        // Taken before the test for a missing source, so a silent id still counts towards the
        // range. A negative maximum never raises the result, which starts at 0, and leaves the
        // source's own default distance in place.
        const float maxDistance = SoundTable::defaultMaxDistance(id);
        largestMaxDistance = std::max(largestMaxDistance, maxDistance);
        if (!sources[id])
            continue;
        sources[id]->setDefaultMinDistance(SoundTable::defaultMinDistance(id));
        if (maxDistance >= 0.0f)
            sources[id]->setDefaultMaxDistance(maxDistance);
    }
    // Kept squared so that startEffect can compare distances without a square root: a largest
    // distance of 1500 gives 2250000.
    squaredAudibleRange = largestMaxDistance * largestMaxDistance;

    channelA = channelB = incomingTrack = outgoingTrack = nullptr;
    // A progress of exactly 1 means that no cross-fade is running, and updateMusic returns at
    // once.
    crossfadeProgress = 1.0f;
    crossfadeSeconds = 1.0f;
    crossfadeStart = 0;
    trackedUpdates = true;

    std::fill(std::begin(volumeFactors), std::end(volumeFactors), 1.0f);
    // The vector keeps this size until destruction, so a slot number stays a valid index while its
    // caller holds it.
    trackedSlots.assign(trackedSlotCount, nullptr);
    std::fill(std::begin(lastPlayTimes), std::end(lastPlayTimes), now());

    engine->setSoundVolume(masterVolume / 100.0f);

    // Equal start and target mean that no fade is running; updateSounds tests for this.
    fadeCurrent = fadeStart = fadeTarget = 1.0f;
    fadeSeconds = 0.0f;
    fadeStartTime = 0;
    positionalSounds = true;
}

// Sounds go first, then the sources they play from, then the engine that owns the sources' list.
SoundManager::~SoundManager()
{
    if (audioOn && engine)
    {
        stopAndDrop(channelA);
        stopAndDrop(channelB);
        // These two only point at sounds held in channel A or B, which were dropped above;
        // dropping them here would release the same sound twice.
        incomingTrack = outgoingTrack = nullptr;
        crossfadeProgress = crossfadeSeconds = 1.0f;
        for (Audio::Sound*& sound : trackedSlots)
            stopAndDrop(sound);
        trackedSlots.clear();
        for (Audio::SoundSource*& source : sources)
        {
            if (source)
                engine->removeSoundSource(source);
            source = nullptr;
        }
        for (std::string& path : paths)
            path.clear();
    }
    delete engine;
    engine = nullptr;
}

// Takes the pointer by reference and clears it, so the caller's channel or slot reads as empty
// afterwards and a second call does nothing.
void SoundManager::stopAndDrop(Audio::Sound*& sound)
{
    if (!sound)
        return;
    sound->stop();
    sound->drop();
    sound = nullptr;
}

const std::string& SoundManager::getSoundPath(const SoundId& id) const
{
    // Static because a reference to it is returned and must outlive the call.
    static const std::string none;
    return validId(id) ? paths[id] : none;
}

// Undoes what a showcase or the versus mode changed. Music, the master fade and the sound switch
// carry over into the next state.
void SoundManager::reset()
{
    if (!audioOn)
        return;
    trackedUpdates = true;
    positionalSounds = true;
    std::fill(std::begin(volumeFactors), std::end(volumeFactors), 1.0f);
}

void SoundManager::setVolumeFactor(const SoundId& id, float factor)
{
    if (!validId(id))
        return;
    // Written as a test that a non-number fails, so it becomes 0.
    volumeFactors[id] = factor > 0.0f ? std::min(factor, 1.0f) : 0.0f;
}

float SoundManager::getVolumeFactor(const SoundId& id) const
{
    return validId(id) ? volumeFactors[id] : 0.0f;
}

// Factors are read when an effect starts, so one-shot sounds already playing keep their volume.
// With positionalSounds cleared no id counts as positional, and only alsoSilenced is muted.
std::vector<SoundId> SoundManager::silenceForShowcase(const std::vector<SoundId>& alsoSilenced)
{
    std::vector<SoundId> silenced;
    if (!audioOn)
        return silenced;
    trackedUpdates = false;
    for (SoundId id = 0; id < soundCount; ++id)
        if (!isNonPositional(id))
            silenced.push_back(id);
    // The search keeps an id that is positional or listed twice from appearing twice in the
    // result.
    for (SoundId id : alsoSilenced)
        if (validId(id) && std::find(silenced.begin(), silenced.end(), id) == silenced.end())
            silenced.push_back(id);
    for (SoundId id : silenced)
        volumeFactors[id] = 0.0f;
    return silenced;
}

// Earlier factors are not remembered: an id that stood at 0.5 before the showcase comes back at 1.
void SoundManager::restoreAfterShowcase(const std::vector<SoundId>& silenced)
{
    if (!audioOn)
        return;
    trackedUpdates = true;
    for (SoundId id : silenced)
        setVolumeFactor(id, 1.0f);
}

// Audio off and ids outside the table both answer true, so a true result alone does not show that
// an id is valid.
bool SoundManager::isNonPositional(const SoundId& id) const
{
    if (!audioOn)
        return true;
    return !(positionalSounds && validId(id) && SoundTable::isPositionalId(id));
}

unsigned SoundManager::getLastPlayTime(const SoundId& id) const
{
    return validId(id) ? lastPlayTimes[id] : 0u;
}

// Shared start of playEffect and playContactSound. Both check audioOn and validId first, because
// engine and the arrays are used here unchecked. The sound comes back paused, so the caller can
// set more on it before it is heard; the caller must then unpause and drop it.
Audio::Sound* SoundManager::startEffect(const SoundId& id, const Ogre::Vector3& position, float volume,
                                        float pitchSpread, bool& positional)
{
    positional = !isNonPositional(id);
    // Returns before the time stamp below, so an effect out of range does not count as played. A
    // distance exactly equal to the range is already too far.
    if (positional && listenerPosition.squaredDistance(position) >= squaredAudibleRange)
        return nullptr;

    Audio::Sound* sound = positional
                              ? engine->play3D(sources[id], toAudio(toListenerSpace(position)), false, true, false)
                              : engine->play2D(sources[id], false, true, false);
    if (sound)
    {
        // With effectsFactor 0.3, master volume 50 and the other factors at 1, the sound gets 0.3
        // * 50 / 100 = 0.15.
        sound->setVolume(soundSwitch * effectsFactor * volume * masterVolume / 100.0f * volumeFactors[id]);
        if (pitchSpread != 0.0f)
        {
            // A spread of 0.1 gives a playback speed between 0.9 and 1.1; a spread of 0 draws no
            // random number.
            const float offset = randomSource ? randomSource(-pitchSpread, pitchSpread)
                                              : RandomGenerator::shared().uniform(-pitchSpread, pitchSpread);
            sound->setPlaybackSpeed(1.0f + offset);
        }
    }
    // Stamped even when the engine returned no sound.
    lastPlayTimes[id] = now();
    return sound;
}

void SoundManager::playEffect(const SoundId& id, const Ogre::Vector3& position, float volume, float pitchSpread)
{
    if (!audioOn || !validId(id))
        return;
    bool positional = false;
    if (Audio::Sound* sound = startEffect(id, position, volume, pitchSpread, positional))
    {
        sound->setIsPaused(false);
        sound->drop(); // the engine finishes it alone
    }
}

void SoundManager::playContactSound(const SoundId& id, const Ogre::Vector3& position, const Ogre::Vector3& velocity,
                                    float volume, float pitchSpread)
{
    if (!audioOn || !validId(id))
        return;
    bool positional = false;
    if (Audio::Sound* sound = startEffect(id, position, volume, pitchSpread, positional))
    {
        // Differs from playEffect only here: a moving source in the world also gets its velocity
        // relative to the listener. 2D sounds and sources at rest skip this.
        if (positional && velocity != Ogre::Vector3::ZERO)
        {
            sound->setVelocity(toAudio(toListenerVelocity(velocity)));
            sound->setPan(0.0f);
        }
        sound->setIsPaused(false);
        sound->drop();
    }
}

// Every result can be passed on unchecked: updateTracked and stopTrackedEffect ignore -1, and they
// ignore the 0 given with audio off because they test audioOn first.
int SoundManager::startTrackedEffect(const SoundId& id)
{
    if (!audioOn)
        return 0;
    if (!validId(id))
        return -1;
    // Takes the lowest free slot. A stopped slot is handed out again, so a caller must forget its
    // number after stopTrackedEffect or it would steer another caller's sound.
    auto freeSlot = std::find(trackedSlots.begin(), trackedSlots.end(), nullptr);
    if (freeSlot == trackedSlots.end())
        return -1;
    // Starts paused at the origin and stays unheard until updateTracked gives it a position and
    // volume. Whether it is 2D or 3D is fixed here for the life of the slot.
    Audio::Sound* sound = isNonPositional(id) ? engine->play2D(sources[id], false, true, true)
                                              : engine->play3D(sources[id], Audio::Vector{}, false, true, true);
    // No sound from the engine: the slot stays free and the caller gets no slot, so no two
    // callers ever share one.
    if (!sound)
        return -1;
    *freeSlot = sound;
    return static_cast<int>(freeSlot - trackedSlots.begin());
}

void SoundManager::updateTracked(float intensity, int slot, const Ogre::Vector3& position, float gainPerIntensity)
{
    if (!audioOn || !trackedUpdates || slot < 0 || slot >= static_cast<int>(trackedSlots.size()))
        return;
    Audio::Sound* sound = trackedSlots[slot];
    if (!sound)
        return;
    // Paused rather than stopped, so the slot stays taken and the sound resumes when the intensity
    // rises again.
    if (intensity < 0.01f)
    {
        sound->setIsPaused(true);
        return;
    }
    sound->setPosition(toAudio(toListenerSpace(position)));
    // The source is treated as standing still in the world, so what remains is the listener's own
    // motion, reversed.
    sound->setVelocity(toAudio(toListenerVelocity(Ogre::Vector3::ZERO)));
    // Intensity 10 plays at normal speed; from 43 upwards the speed is held at 4.3.
    sound->setPlaybackSpeed(std::min(intensity * 0.1f, 4.3f));
    sound->setIsLooped(true);
    // Computed afresh on each update, so changes of sound switch, master volume or fade reach
    // running sounds. The per-id volumeFactors play no part here.
    sound->setVolume(soundSwitch * masterVolume / 100.0f * effectsFactor * std::min(intensity * gainPerIntensity, 1.0f) *
                     fadeCurrent);
    sound->setIsPaused(false);
}

// The gain of 0.5 reaches its cap of 1 at intensity 2.
void SoundManager::playSound3D(float intensity, int slot, const Ogre::Vector3& position)
{
    updateTracked(intensity, slot, position, 0.5f);
}

// The gain of 0.04 reaches its cap of 1 only at intensity 25.
void SoundManager::playSound3DLowGain(float intensity, int slot, const Ogre::Vector3& position)
{
    updateTracked(intensity, slot, position, 0.04f);
}

void SoundManager::stopTrackedEffect(int slot)
{
    if (!audioOn || slot < 0 || slot >= static_cast<int>(trackedSlots.size()))
        return;
    stopAndDrop(trackedSlots[slot]);
}

// Listener space moves with each call: tracked sounds are converted again by their next update,
// while one-shot sounds keep the position computed when they started.
void SoundManager::setListener(const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                               const Ogre::Vector3& velocity)
{
    if (!engine)
        return;
    listenerPosition = position;
    listenerOrientation = orientation;
    inverseListenerOrientation = orientation.Inverse(); // all zero for a zero-norm orientation
    listenerVelocity = velocity;
    // The engine's own listener stays at the origin: positions are turned into listener space here.
    engine->setListenerPosition(Audio::Vector{}, Audio::Vector{0.0f, 0.0f, 1.0f}, Audio::Vector{},
                                Audio::Vector{0.0f, 1.0f, 0.0f});
}

// For an unrotated listener at (10, 0, 0), the point (13, 0, 4) becomes (3, 0, 4) and, mirrored,
// (-3, 0, 4): ahead and to the left.
Ogre::Vector3 SoundManager::toListenerSpace(const Ogre::Vector3& point) const
{
    // The game's objects look along +z with +y up, so +x is their left; the engine's listener
    // space has +x to the right, hence the mirrored x.
    Ogre::Vector3 local = inverseListenerOrientation * (point - listenerPosition);
    local.x = -local.x;
    return local;
}

// Relative velocity, turned and mirrored like a position so that both agree on left and right. A
// source moving along with the listener gives zero.
Ogre::Vector3 SoundManager::toListenerVelocity(const Ogre::Vector3& velocity) const
{
    Ogre::Vector3 local = inverseListenerOrientation * (velocity - listenerVelocity);
    local.x = -local.x;
    return local;
}

void SoundManager::startMasterFade(float target, float seconds)
{
    if (!audioOn)
        return;
    // Starting from the present level lets a new fade take over from an unfinished one without a
    // jump.
    fadeStart = fadeCurrent;
    fadeTarget = target;
    fadeSeconds = seconds;
    fadeStartTime = now();
}

void SoundManager::updateSounds()
{
    if (!audioOn || fadeStart == fadeTarget)
        return;
    // A length of zero or less keeps t at 1, so the fade completes in this one call.
    float t = 1.0f;
    if (fadeSeconds > 0.0f)
        t = std::clamp(elapsedSeconds(fadeStartTime) / fadeSeconds, 0.0f, 1.0f);
    // Fading from 1 to 0 over 2 seconds, after 0.5 seconds t is 0.25 and the level 0.75.
    fadeCurrent = fadeStart + (fadeTarget - fadeStart) * t;

    if (fadeStart >= fadeTarget)
    {
        // Fading down: tracked sounds are multiplied down every pass, so they die away quickly.
        for (Audio::Sound* sound : trackedSlots)
            if (sound)
                sound->setVolume(sound->getVolume() * effectsFactor * masterVolume / 100.0f * fadeCurrent);
    }
    // Set from musicLevel() and not from the channel's present volume, so repeated passes do not
    // compound.
    if (channelA)
        channelA->setVolume(musicLevel() * fadeCurrent);
    if (channelB)
        channelB->setVolume(musicLevel() * fadeCurrent);

    // Marks the fade as finished, so later calls return early. It has to come last, because the
    // direction test above needs the old start value.
    if (t >= 1.0f)
        fadeStart = fadeTarget;
}

void SoundManager::updateEngine()
{
    if (audioOn && engine)
        engine->update();
}
