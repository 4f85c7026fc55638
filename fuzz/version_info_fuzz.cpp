// The version resource of a driver file as anything: the file goes through
// versionInfoSize, readVersionInfo and queryFixedFileInfo as the codec
// dialog uses them; the input is also queried as a version block itself.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/system/version_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = fuzzsupport::workDir().file("driver.dll");
    fuzzsupport::writeFile(path, {reinterpret_cast<const char*>(data), size});

    const std::uint32_t bytes = platform::versionInfoSize(path);
    FUZZ_CHECK(bytes <= size);
    std::vector<std::uint8_t> block(3, 0xAA);
    const bool read = platform::readVersionInfo(path, block);
    FUZZ_CHECK(read == (bytes != 0));
    FUZZ_CHECK(block.size() == (read ? bytes : 0));
    platform::FixedFileInfo info;
    if (read)
        (void)platform::queryFixedFileInfo(block, info);

    const std::vector<std::uint8_t> raw(data, data + size);
    platform::FixedFileInfo direct;
    if (!platform::queryFixedFileInfo(raw, direct))
        FUZZ_CHECK(direct.fileVersionMS == 0 && direct.fileVersionLS == 0);
    return 0;
}
