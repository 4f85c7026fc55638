// The Matroska and WebM reader on any bytes: bounded reads and sane facts.
#include "container_fuzz.h"
#include "inspect/matroska_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::fuzzContainerReader(readMatroska, data, size);
    return 0;
}
