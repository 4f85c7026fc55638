#pragma once
// Ogg films and sound: the first page of each logical stream names it
// (Theora, VP8, Vorbis, Opus, FLAC, Speex); Theora's and VP8's headers give
// the picture size and frame rate; the length is the last granule position
// of the video (or, without video, of the first audio), found by reading
// the pages backwards from the end.
#include <cstdint>
#include <optional>
#include <span>

#include "inspect/header_facts.h"

// Whether the bytes begin with an Ogg page.
bool isOgg(std::span<const std::uint8_t> head);

// `head` is the file's beginning and `tail` its end (they may overlap).
// Nothing when the head holds no stream that is named.
std::optional<HeaderFacts> readOgg(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail);
