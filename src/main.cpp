// Klippvy: program start.
#include <memory>
#include <string>
#include <vector>

#include "info/info_form.h"
#include "platform/front/application.h"
#include "shell/avi_form.h"

int main(int argc, char** argv)
{
    platform::Application::initialize(argc, argv);
    platform::Application::setTitle(kProgramTitel);

    // The constructors set the globals AviForm and InfoFrm; creating the
    // main window runs FormCreate. The codec dialog stays hidden.
    auto aviForm = std::make_unique<TAviForm>();
    auto infoFrm = std::make_unique<TInfoFrm>();

    // Files and folders named on the command line (a desktop entry's %F)
    // are checked as a batch once the window shows; the toolkit has taken
    // its own options out of argv.
    const std::vector<std::string> names(argv + 1, argv + argc);
    aviForm->show();
    if (!names.empty())
        aviForm->takeFiles(names);
    platform::Application::run(*aviForm);
    // The close query has stored the settings.
    platform::Application::endAfterLoop();
    return 0;
}
