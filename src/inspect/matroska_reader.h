#pragma once
// The Matroska and WebM reader: the EBML header's document type, the
// segment's Info and Tracks, and, for a film written without a Duration,
// the last cluster's blocks.
#include <cstdint>
#include <span>

#include "inspect/bounded_reader.h"
#include "inspect/container_facts.h"

// Whether the file begins with the EBML header's identifier 1A 45 DF A3.
bool hasMatroskaSignature(std::span<const std::uint8_t> head);

// Fills `facts`; false when the document type is neither "matroska" nor
// "webm" or the segment has no Tracks with a video or audio track.
bool readMatroska(BoundedReader& file, ContainerFacts& facts);
