#pragma once
// What a container reader (MP4 and QuickTime, Matroska and WebM, and any
// other format read by its headers) learnt about a film, as plain data.
// file_check turns it into the record's fields and the row.
#include <cstdint>
#include <string>

struct ContainerFacts {
    // The format's name as the user is told it ("MP4", "QuickTime",
    // "Matroska", "WebM"); empty when no container reader read the film.
    std::string container;
    // The first video track's codec identifier as the container gives it
    // ("avc1", "V_MPEG4/ISO/AVC") and the FourCC it maps to; both empty
    // when the film has no video track.
    std::string videoCodecId;
    std::string videoFourcc;
    // The codec column's text where it is not the catalogue's name for the
    // FourCC (MPEG-1 and MPEG-2 video in a transport stream read "MPEG
    // Video", as the MPEG scan names them); else empty.
    std::string codecText;
    // The first audio track's codec identifier and its names (audio_names.h);
    // empty when the film has no audio track.
    std::string audioCodecId;
    std::string audioShortName;  // "AAC", for the "-ljud" text of an audio-only film
    std::string audioDialogName; // "AAC", "MPEG Layer 3", for the codec dialog
    std::int32_t width = 0;
    std::int32_t height = 0;
    double seconds = 0.0;        // running time; 0 when unknown
    double fps = 0.0;            // nominal or average frame rate; 0 when unknown
    std::int32_t videoTracks = 0;
    std::int32_t audioTracks = 0;
    std::int64_t frames = 0;     // video frames; 0 when unknown
};
