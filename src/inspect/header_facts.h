#pragma once
// What a container reader learnt from a film's headers, before the codec
// catalogue and the audio names turn it into a row.
#include <cstdint>
#include <string>

struct HeaderFacts {
    std::string videoFourcc;   // the video codec's FourCC; empty when there is no video
    std::string audioCodec;    // the first audio stream's codec (see audio_names.h); empty when none
    int audioStreams = -1;     // -1 when not known
    std::int32_t width = 0;
    std::int32_t height = 0;
    double fps = 0.0;
    double seconds = -1.0;     // running time; below 0 when not known
    std::int32_t frames = 0;   // 0 when not known
};
