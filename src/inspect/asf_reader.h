#pragma once
// Windows Media (ASF: WMV, WMA, ASF) read from its header object: File
// Properties for the length, Stream Properties for the video's FourCC and
// size and the audio's format tag, and Extended Stream Properties for the
// video's frame rate.
#include <cstdint>
#include <optional>
#include <span>

#include "inspect/header_facts.h"

// Whether the bytes begin with the ASF header object's GUID.
bool isAsf(std::span<const std::uint8_t> head);

// `head` is the file's beginning, as much of the header object as there is
// (it need not hold the whole of it). Nothing when it holds no header object
// with a stream.
std::optional<HeaderFacts> readAsf(std::span<const std::uint8_t> head);
