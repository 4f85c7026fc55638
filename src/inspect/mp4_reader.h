#pragma once
// The ISO base media (MP4, M4V, M4A, 3GP) and QuickTime reader: the box
// headers from the file's start, the movie box's small boxes, the sample
// tables counted from their headers, and for a fragmented film the
// fragments' headers.
#include <cstdint>
#include <span>

#include "inspect/bounded_reader.h"
#include "inspect/container_facts.h"

// Whether bytes 4 to 7 are a box type a film begins with.
bool hasMp4Signature(std::span<const std::uint8_t> head);

// Fills `facts` from the film; false when it has no movie box with a video
// or audio track, or its file type names no film brand.
bool readMp4(BoundedReader& file, ContainerFacts& facts);
