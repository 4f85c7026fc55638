#pragma once
// The sound of an MPEG program stream (.mpg, .vob, a video CD's .dat): the
// audio PES packets among the first megabytes, walked by their lengths.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct ProgramStreamAudio {
    int streams = 0;     // distinct audio streams seen
    std::string codecId; // the first one's codec key (audio_names.h), empty when none
};

// How much of a program stream's beginning is looked at.
inline constexpr std::size_t kProgramStreamAudioBytes = std::size_t(2) << 20;

// Nothing when the bytes hold no pack header: an elementary video stream
// has no sound column to fill.
std::optional<ProgramStreamAudio> findProgramStreamAudio(std::span<const std::uint8_t> head);

// The layer of the first MPEG audio frame header in the bytes: "mp1",
// "mp2", "mp3", or "mpeg" when none is found.
std::string mpegAudioKey(std::span<const std::uint8_t> frames);
