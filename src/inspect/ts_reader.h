#pragma once
// MPEG transport streams (188-byte packets, the 192-byte packets of M2TS
// and the 204-byte ones with parity): the program from the PAT and PMT, the
// video's picture size and frame rate from its own headers, and the length
// from the first and last presentation times of the video (or, with no
// video, of the first audio), all from the file's head and tail only.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "inspect/header_facts.h"

// Where the packets lie: their size and the offset of the first sync byte.
struct TsLayout {
    int packetSize = 0;
    int syncOffset = 0;
};

// The layout when the bytes hold the sync byte at a packet period over
// several packets (all of them in a file of fewer).
std::optional<TsLayout> findTsLayout(std::span<const std::uint8_t> head);

struct TsFacts {
    HeaderFacts facts;
    int videoStreamType = -1; // the PMT's stream type of the video, -1 when none
    bool mpegVideo = false;   // MPEG-1 or MPEG-2 video
    int packetSize = 0;
};

// `head` is the file's beginning and `tail` its end (they may overlap or
// be the same bytes). Nothing when no PAT and PMT with a video or audio
// stream are found in the head.
std::optional<TsFacts> readTransportStream(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail);
