// Klippvy: program start.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "info/info_form.h"
#include "platform/front/application.h"
#include "shell/avi_form.h"
#include "shell/window_arguments.h"

int main(int argc, char** argv)
{
    // --help and --version are answered without a window (and without a
    // display).
    if (const WindowArguments asked = parseWindowArguments(std::vector<std::string>(argv + 1, argv + argc));
        asked.answer) {
        std::fputs(asked.answer->c_str(), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }

    // The toolkit takes its own options out of argv; what is left of the
    // options is none of ours.
    platform::Application::initialize(argc, argv);
    const WindowArguments given = parseWindowArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (given.unknownOption) {
        std::fputs(unknownOptionText(*given.unknownOption).c_str(), stderr);
        return 2;
    }
    platform::Application::setTitle(kProgramTitel);

    // The constructors set the globals AviForm and InfoFrm; creating the
    // main window runs FormCreate. The codec dialog stays hidden.
    auto aviForm = std::make_unique<TAviForm>();
    auto infoFrm = std::make_unique<TInfoFrm>();

    // Files and folders named on the command line (a desktop entry's %F)
    // are checked as a batch once the window shows.
    aviForm->show();
    if (!given.names.empty())
        aviForm->takeFiles(given.names);
    platform::Application::run(*aviForm);
    // The close query has stored the settings.
    platform::Application::endAfterLoop();
    return 0;
}
