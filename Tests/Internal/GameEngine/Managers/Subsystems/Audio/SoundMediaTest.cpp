// The generated sound files as the game plays them: effects short, mono (so they can be placed
// in 3D) and each its own sound; music tracks stereo loops, much longer, without a dip at the seam.

#include "GameEngine/Managers/Subsystems/Audio/SoundTable.h"
#include "Platform/Audio/OggDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace
{
// Root mean square of the first channel over [from, from + count) frames.
double rms(const Audio::DecodedAudio& audio, size_t from, size_t count)
{
    double sum = 0.0;
    for (size_t frame = from; frame < from + count; ++frame)
    {
        const double sample = audio.samples[frame * audio.channels] / 32768.0;
        sum += sample * sample;
    }
    return count ? std::sqrt(sum / count) : 0.0;
}

TEST(SoundMediaTest, EffectsAreShortDistinctMonoAndMusicLoopsAreLongStereo)
{
    constexpr int emptyId = 121;
    double longestEffect = 0.0;
    double shortestTrack = 1e9;
    std::map<std::vector<int16_t>, int> effectsBySound;
    for (int id = 0; id < SoundTable::soundCount; ++id)
    {
        const std::string path = SoundTable::filePath(id);
        Audio::DecodedAudio audio;
        ASSERT_TRUE(Audio::decodeOggFile(path, audio)) << path;
        const size_t frames = audio.samples.size() / audio.channels;
        const double seconds = static_cast<double>(frames) / audio.sampleRate;
        if (id < SoundTable::firstEffectId)
        {
            EXPECT_EQ(2, audio.channels) << path;
            shortestTrack = std::min(shortestTrack, seconds);
            // Loops: the level at the seam is the level of the track, not a fade.
            const size_t quarterSecond = audio.sampleRate / 4;
            const double middle = rms(audio, frames / 2, quarterSecond);
            EXPECT_GT(rms(audio, 0, quarterSecond), 0.7 * middle) << path;
            EXPECT_GT(rms(audio, frames - quarterSecond, quarterSecond), 0.7 * middle) << path;
            continue;
        }
        EXPECT_EQ(1, audio.channels) << path;
        longestEffect = std::max(longestEffect, seconds);
        if (id == emptyId)
            continue;
        EXPECT_GT(rms(audio, 0, frames), 0.005) << path << " is silent";
        const auto [other, inserted] = effectsBySound.emplace(audio.samples, id);
        EXPECT_TRUE(inserted) << path << " sounds like " << SoundTable::filePath(other->second);
    }
    EXPECT_LE(longestEffect, 2.0);
    EXPECT_GE(shortestTrack, 3.0 * longestEffect);
}
}
