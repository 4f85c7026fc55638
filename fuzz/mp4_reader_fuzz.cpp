// The ISO base media and QuickTime reader on any bytes: bounded reads and
// sane facts.
#include "container_fuzz.h"
#include "inspect/mp4_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::fuzzContainerReader(readMp4, data, size);
    return 0;
}
