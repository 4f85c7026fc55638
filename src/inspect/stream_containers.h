#pragma once
// The transport stream, Windows Media, Flash video and Ogg readers as rows
// of the container readers' table: each reads the film's head and tail
// through the bounded reader and turns its reader's facts into the
// container facts.
#include <cstdint>
#include <span>

#include "inspect/bounded_reader.h"
#include "inspect/container_facts.h"

// A transport stream's head and tail, a little under a megabyte each.
inline constexpr std::int64_t kTransportStreamAllowance = std::int64_t(2) << 20;

bool hasTransportStreamSignature(std::span<const std::uint8_t> head);
bool readTransportStreamFilm(BoundedReader& file, ContainerFacts& facts);

bool hasAsfSignature(std::span<const std::uint8_t> head);
bool readAsfFilm(BoundedReader& file, ContainerFacts& facts);

bool hasFlvSignature(std::span<const std::uint8_t> head);
bool readFlvFilm(BoundedReader& file, ContainerFacts& facts);

bool hasOggSignature(std::span<const std::uint8_t> head);
bool readOggFilm(BoundedReader& file, ContainerFacts& facts);
