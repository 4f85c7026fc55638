#pragma once
// The readers of films by their container's headers, as one table the type
// decision walks. Each is recognised by the film's first bytes and handed
// the file already open; each is bounded (BoundedReader) and total: any
// bytes give either facts or false, never a crash, a hang or a read of the
// whole file.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "inspect/bounded_reader.h"
#include "inspect/container_facts.h"

namespace platform {
class FileStream;
}

struct ContainerReader {
    // The reader's name (the film's own format name is the one the reader
    // puts in ContainerFacts::container).
    const char* name;
    // The extensions (lower case, space separated) under which the format
    // is expected; under "avi", "mpg" or "mpeg" otherwise, the user is told
    // that the file is not what its name says.
    const char* ownExtensions;
    // Whether the first bytes (as many as the file has, up to 1024) have
    // the format's signature.
    bool (*recognises)(std::span<const std::uint8_t> head);
    // Reads the film; false when its headers make no sense as a film (the
    // type decision then goes on as if the signature had not matched).
    bool (*read)(BoundedReader& file, ContainerFacts& facts);
    // The most the reader may read of one film.
    std::int64_t allowance = kContainerReadAllowance;
};

// Every container reader, in the order they are tried.
std::span<const ContainerReader> containerReaders();

// The first reader whose signature the head has, or null.
const ContainerReader* recogniseContainer(std::span<const std::uint8_t> head);

// Whether `extension` (lower case) is one of the reader's own.
bool isOwnExtension(const ContainerReader& reader, std::string_view extension);

// Tries every reader whose signature the head has on the open file, in the
// table's order; the reader that made sense of it, or null (facts empty).
const ContainerReader* readContainer(platform::FileStream& file, std::int64_t size,
                                     std::span<const std::uint8_t> head, ContainerFacts& facts);

// The same for the film at `path`, opened for it (the codec dialog's
// re-read); null when no reader makes sense of it or it is missing. A file
// that cannot be read raises platform::Error.
const ContainerReader* readContainerFile(const std::string& path, ContainerFacts& facts);
