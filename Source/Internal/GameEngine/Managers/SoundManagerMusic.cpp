// Music: two channels so that one track can fade into the next.

#include "GameEngine/Managers/SoundManager.h"

#include "Platform/Audio/SoundEngine.h"

#include <algorithm>

void SoundManager::playMusic(const SoundId& id, bool looped)
{
    if (!audioOn)
        return;
    stopAndDrop(channelA);
    stopAndDrop(channelB);
    incomingTrack = outgoingTrack = nullptr;
    crossfadeProgress = 1.0f;
    if (id == -1 || !validId(id))
        return;
    channelA = engine->play2D(sources[id], looped, true, false);
    if (channelA)
    {
        channelA->setVolume(musicFactor);
        channelA->setIsPaused(false);
    }
}

void SoundManager::crossfadeMusic(const SoundId& id, bool looped, float seconds)
{
    if (!audioOn)
        return;
    // An id outside the table fades the playing track out, as -1 does.
    Audio::Sound* incoming = validId(id) ? engine->play2D(sources[id], looped, true, false) : nullptr;

    if (channelA && channelB)
    {
        // A cross-fade was still running: both old tracks are cut off at once.
        channelA->setVolume(0.0f);
        channelB->setVolume(0.0f);
        stopAndDrop(channelA);
        stopAndDrop(channelB);
    }
    if (channelA)
    {
        channelB = incoming;
        outgoingTrack = channelA;
    }
    else
    {
        channelA = incoming;
        outgoingTrack = channelB;
    }
    incomingTrack = incoming;
    if (incomingTrack)
    {
        incomingTrack->setVolume(0.0f);
        incomingTrack->setIsPaused(false);
    }
    crossfadeProgress = 0.0f;
    crossfadeSeconds = seconds;
    crossfadeStart = now();
}

bool SoundManager::isPlaying(const SoundId& id) const
{
    if (!audioOn)
        return true;
    if (!validId(id) || !sources[id] || !engine->isCurrentlyPlaying(sources[id]))
        return false;
    return !(outgoingTrack && outgoingTrack->getSoundSource() == sources[id]);
}

void SoundManager::updateMusic()
{
    if (!audioOn || crossfadeProgress == 1.0f)
        return;
    crossfadeProgress = crossfadeSeconds > 0.0f
                            ? std::clamp(elapsedSeconds(crossfadeStart) / crossfadeSeconds, 0.0f, 1.0f)
                            : 1.0f;
    if (incomingTrack)
        incomingTrack->setVolume(musicLevel() * crossfadeProgress);
    if (outgoingTrack)
    {
        if (crossfadeProgress < 1.0f)
            outgoingTrack->setVolume(musicLevel() * (1.0f - crossfadeProgress));
        else
        {
            outgoingTrack->setVolume(0.0f);
            if (outgoingTrack == channelA)
                channelA = nullptr;
            else if (outgoingTrack == channelB)
                channelB = nullptr;
            stopAndDrop(outgoingTrack);
        }
    }
}

void SoundManager::scaleMusicVolumes()
{
    if (!audioOn)
        return;
    // The incoming and outgoing tracks are also held in channel A or B: each sound is scaled
    // once, not once per reference.
    Audio::Sound* scaled[4] = {nullptr, nullptr, nullptr, nullptr};
    int count = 0;
    for (Audio::Sound* track : {channelA, channelB, incomingTrack, outgoingTrack})
    {
        if (!track || std::find(scaled, scaled + count, track) != scaled + count)
            continue;
        track->setVolume(musicLevel() * track->getVolume());
        scaled[count++] = track;
    }
}
