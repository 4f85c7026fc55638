// The program stream's sound on any bytes.
#include <cstdint>
#include <span>

#include "fuzz_support.h"
#include "inspect/program_stream_audio.h"

// Passes the whole input to findProgramStreamAudio and checks what it finds; finding nothing is
// also accepted.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (const auto audio = findProgramStreamAudio(std::span<const std::uint8_t>(data, size))) {
        FUZZ_CHECK(audio->streams >= 0 && audio->streams <= 256);
        // With 0 streams codecId must be empty, with 1 or more it must be set.
        FUZZ_CHECK((audio->streams == 0) == audio->codecId.empty());
    }
    return 0;
}
