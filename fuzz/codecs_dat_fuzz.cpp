// Codecs.dat as anything: the main window is created over it (FormCreate
// reads it with platform::IniFile and builds the catalogue with the
// registry merge against a small fixed Wine registry).
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "platform/headless/headless.h"
#include "platform/ini_file.h"
#include "platform/posix/wine_registry.h"
#include "shell/avi_form.h"

namespace {

using fuzzsupport::workDir;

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

bool prepared()
{
    fuzzsupport::writeFile(workDir().file("prefix/system.reg"), kSystemReg);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool once = prepared();
    (void)once;
    const std::string path = workDir().file("Codecs.dat");
    fuzzsupport::writeFile(path, {reinterpret_cast<const char*>(data), size});

    platform::headless::reset();
    const auto form = std::make_unique<TAviForm>(path);
    FUZZ_CHECK(platform::headless::messageBoxes().empty());

    const platform::IniFile ini(path);
    const auto& sections = ini.sections();
    FUZZ_CHECK(form->AntalCodecs >= static_cast<std::int32_t>(sections.size()));
    FUZZ_CHECK(form->Codecs.size() >= static_cast<std::size_t>(form->AntalCodecs));
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const TCodec& c = form->Codecs[i];
        FUZZ_CHECK(c.FourCC == sections[i]);
        FUZZ_CHECK(c.Provider == ini.readString(sections[i], "Provider", "Unknown"));
        FUZZ_CHECK(c.Homepage == ini.readString(sections[i], "Homepage", "Unknown"));
    }
    // Lookups by every name the catalogue holds, and by none.
    for (std::size_t i = 0; i < sections.size() && i < 64; ++i)
        (void)form->CodecNamn(sections[i]);
    (void)form->CodecNamn(std::string(reinterpret_cast<const char*>(data), size < 8 ? size : 8));
    return 0;
}
