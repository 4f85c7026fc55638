// Whole-process benchmark of the Windows window: starts the program's main
// window, checks the films named on the command line as "Kontrollera
// fil(er)..." does (the open dialog answered with them), and ends. Timed
// beside klippvy-check.exe on the same films, it shows what the window's
// event processing costs a scan under Wine.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "info/info_form.h"
#include "platform/front/application.h"
#include "platform/system/system.h"
#include "platform/ui/win32/win32_backend.h"
#include "shell/avi_form.h"

int main(int argc, char** argv)
{
    platform::useUtf8CommandLine(argc, argv);
    platform::Application::initialize(argc, argv);
    platform::Application::setTitle("Klippvy");
    std::vector<std::string> films(argv + 1, argv + argc);
    platform::win32ui::setOpenDialogAnswerForTesting(
        [&films](const platform::OpenFileDialog&) { return std::optional<std::vector<std::string>>(films); });
    auto form = std::make_unique<TAviForm>(std::string(), TAviForm::WithoutStoredSettings);
    auto info = std::make_unique<TInfoFrm>();
    form->show();
    platform::Application::processMessages();
    form->ppna1.userClick();
    const bool scanned = form->FilmLista.rowCount() == static_cast<int>(films.size());
    return scanned ? 0 : 1;
}
