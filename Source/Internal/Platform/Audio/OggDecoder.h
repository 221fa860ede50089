#pragma once
// Decodes a whole Ogg Vorbis file into 16-bit signed samples with libvorbisfile.

#include <cstdint>
#include <string>
#include <vector>

namespace Audio
{
struct DecodedAudio
{
    int channels = 0;
    int sampleRate = 0;
    std::vector<int16_t> samples; // interleaved
};

// False (and `audio` left empty) when the file is missing, is not Ogg Vorbis, is truncated
// before any audio, or has more than two channels.
bool decodeOggFile(const std::string& path, DecodedAudio& audio);
}
