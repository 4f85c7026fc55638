#pragma once
// What a container reader learnt from a film's headers, before the codec
// catalogue and the audio names turn it into a row.
#include <cstdint>
#include <string>

struct HeaderFacts {
    std::string videoCodecId;  // the video codec's identifier (codec_ids.h); empty when there is no video
    std::string audioCodec;    // the first audio stream's codec identifier (audio_names.h); empty when none
    int audioTag = -1;         // its WAVEFORMATEX format tag, where the container gives one
    int audioStreams = -1;     // -1 when not known
    std::int32_t width = 0;
    std::int32_t height = 0;
    double fps = 0.0;
    double seconds = -1.0;     // running time; below 0 when not known
};
