#pragma once
// Flash video (FLV): the tags' codec IDs, the onMetaData values where the
// file has them, else the AVC or HEVC decoder configuration (or the
// Sorenson picture header) and the last tag's timestamp.
#include <cstdint>
#include <optional>
#include <span>

#include "inspect/header_facts.h"

// Whether the bytes begin with the FLV signature of version 1.
bool isFlv(std::span<const std::uint8_t> head);

// `head` is the file's beginning and `tail` its end (they may overlap).
// Nothing when the head holds no audio or video tag and no metadata.
std::optional<HeaderFacts> readFlv(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail);
