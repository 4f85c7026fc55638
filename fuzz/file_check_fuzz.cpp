// The check command on one chosen file: TAviForm::ppna1Click with the open
// dialog answering the file, so KollaFil, its type decision and every reader
// it calls run as in the program. Byte 0 picks the extension (and the MPEG
// option); the rest is the file.
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "platform/application.h"
#include "platform/headless/headless.h"
#include "shell/avi_form.h"

namespace {

using fuzzsupport::workDir;

TAviForm& form()
{
    return fuzzsupport::mainWindow("[XVID]\nDesc=XviD\n[divx]\nDesc=DivX\n[MJPG]\nDesc=Motion JPEG\n");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const char* const kExt[] = {".avi", ".mpg", ".mpeg", ".mp3", ".dat", ".bin", "", ".AVI"};
    TAviForm& f = form();
    const std::string path = workDir().file("film") + kExt[data[0] & 7];
    fuzzsupport::writeFile(path, {reinterpret_cast<const char*>(data + 1), size - 1});

    platform::headless::reset();
    f.FilmLista.clear();
    f.CMPEG.setChecked(!(data[0] & 8));
    platform::headless::queueOpenDialogResult(std::vector<std::string>{path});
    f.ppna1Click();

    FUZZ_CHECK(f.FilmLista.rowCount() == 1);
    FUZZ_CHECK(f.FilmLista.caption(0) == path);
    FUZZ_CHECK(f.FilmLista.subItemCount(0) == 6);
    for (int k = 0; k < 6; ++k)
        FUZZ_CHECK(f.FilmLista.subItem(0, k) != "Kollar...");
    FUZZ_CHECK(!f.Avbrytbar && !f.Avbryt);
    FUZZ_CHECK(f.caption() == "Klippvy 0.2");
    FUZZ_CHECK(platform::Application::title() == "Klippvy");
    FUZZ_CHECK(f.Arkiv1.enabled() && f.Listan1.enabled() && f.Instllningar1.enabled() && f.Hjlp1.enabled());
    FUZZ_CHECK(f.FilmLista.cursor() == platform::Cursor::Default);
    FUZZ_CHECK(f.Status.progress() == 0 && !f.Status.showText());
    // Only the two format messages can appear; a reader error would be the
    // general error display, with the title as caption.
    for (const auto& box : platform::headless::messageBoxes())
        FUZZ_CHECK(box.caption == "Info" || box.caption == "Formatfel");
    return 0;
}
