// Codecs.dat as anything: the catalogue is built over it (read with
// platform::IniFile and merged with a small fixed Wine registry), with no
// window.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "catalogue/codec_catalogue.h"
#include "fuzz_support.h"
#include "platform/base/ini_file.h"
#include "platform/system/posix/wine_registry.h"

namespace {

using fuzzsupport::workDir;

// Each pair of backslashes in the literals is one in the file, so key paths there have doubled
// backslashes, the escaped form Wine's registry files use. One codec key has all three values, the
// other just a Driver, so the merge meets both a full and a sparse entry.
const char kSystemReg[] =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to REGISTRY\\\\Machine\n"
    "\n"
    "[System\\\\CurrentControlSet\\\\Control\\\\MediaResources\\\\icm] 1700000000\n"
    "\n"
    "[System\\\\CurrentControlSet\\\\Control\\\\MediaResources\\\\icm\\\\vidc.XVID] 1700000000\n"
    "\"Description\"=\"XviD MPEG-4 Codec\"\n"
    "\"Driver\"=\"xvidvfw.dll\"\n"
    "\"FriendlyName\"=\"XviD\"\n"
    "\n"
    "[System\\\\CurrentControlSet\\\\Control\\\\MediaResources\\\\icm\\\\vidc.iv50] 1700000000\n"
    "\"Driver\"=\"ir50_32.dll\"\n";

// Returns a value only so that it can initialise a static.
bool prepared()
{
    fuzzsupport::writeFile(workDir().file("prefix/system.reg"), kSystemReg);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Runs on the first input, before any catalogue is built; later inputs replace just Codecs.dat
    // and reuse the same registry file.
    static const bool once = prepared();
    (void)once;
    const std::string path = workDir().file("Codecs.dat");
    fuzzsupport::writeFile(path, {reinterpret_cast<const char*>(data), size});

    const platform::IniFile ini(path);
    FUZZ_CHECK(ini.problem().empty());
    CodecCatalogue catalogue;
    try {
        buildCatalogue(catalogue, ini);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        // A string literal is a non-null pointer, so its negation is false and the check aborts
        // with this text in its message.
        FUZZ_CHECK(!"the catalogue build raised");
    }

    const auto& sections = ini.sections();
    // The count may exceed the number of sections, because codecs from the registry can add
    // entries of their own.
    FUZZ_CHECK(catalogue.count >= static_cast<std::int32_t>(sections.size()));
    FUZZ_CHECK(catalogue.entries.size() >= static_cast<std::size_t>(catalogue.count));
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // The file's sections must come first and in file order, which lets one index serve both
        // lists. Whatever the registry adds, Provider and Homepage must still be what the file
        // says, or "Unknown".
        const TCodec& c = catalogue.entries[i];
        FUZZ_CHECK(c.FourCC == sections[i]);
        FUZZ_CHECK(c.Provider == ini.readString(sections[i], "Provider", "Unknown"));
        FUZZ_CHECK(c.Homepage == ini.readString(sections[i], "Homepage", "Unknown"));
    }
    // Lookups by every name the catalogue holds, and by none.
    for (std::size_t i = 0; i < sections.size() && i < 64; ++i)
        (void)codecName(catalogue.entries, catalogue.count, sections[i]);
    (void)codecName(catalogue.entries, catalogue.count, std::string(reinterpret_cast<const char*>(data), size < 8 ? size : 8));
    return 0;
}
