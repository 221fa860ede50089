/*
 * Opens the file, accepts mono or stereo, gathers the samples block by block and trims them to
 * whole frames.
 */
#include "Platform/Audio/OggDecoder.h"

#include <vorbis/vorbisfile.h>

namespace Audio
{
bool decodeOggFile(const std::string& path, DecodedAudio& audio)
{
    audio = DecodedAudio();
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0)
        return false;

    const vorbis_info* info = ov_info(&file, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0)
    {
        ov_clear(&file);
        return false;
    }
    audio.channels = info->channels;
    audio.sampleRate = static_cast<int>(info->rate);

    // Just a hint to avoid regrowing: an unknown length is negative and skips the reserve, and the
    // loop still reads to the end.
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    if (total > 0)
        audio.samples.reserve(static_cast<size_t>(total) * audio.channels);

    char buffer[16384];
    int bitstream = 0;
    for (;;)
    {
        // The arguments 0, 2, 1 ask for little-endian, two-byte, signed samples. The result counts
        // bytes, so 4096 bytes are 2048 samples, or 1024 stereo frames.
        const long got = ov_read(&file, buffer, sizeof(buffer), 0, 2, 1, &bitstream);
        if (got == OV_HOLE)
            continue; // a gap in the data: skip it and go on
        if (got <= 0)
            break; // end of file, or a damaged/truncated stream: keep what was decoded
        const int16_t* samples = reinterpret_cast<const int16_t*>(buffer);
        audio.samples.insert(audio.samples.end(), samples, samples + got / 2);
    }
    ov_clear(&file);

    // Keep whole frames only.
    audio.samples.resize(audio.samples.size() - audio.samples.size() % audio.channels);
    if (audio.samples.empty())
    {
        audio = DecodedAudio();
        return false;
    }
    return true;
}
}
