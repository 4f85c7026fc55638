// Klippvy: program start.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "info/info_form.h"
#include "platform/front/application.h"
#include "platform/system/system.h"
#include "platform/system/wildcards.h"
#include "shell/avi_form.h"
#include "shell/window_arguments.h"

int main(int argc, char** argv)
{
    // On Windows the names come from the wide command line, whatever their
    // script, not through the ANSI code page.
    platform::useUtf8CommandLine(argc, argv);
    // --help and --version are answered without a window (and without a
    // display); on Windows, where a window program started from Explorer
    // or cmd.exe has no standard output, in a message box.
    if (const WindowArguments asked = parseWindowArguments(std::vector<std::string>(argv + 1, argv + argc));
        asked.answer) {
        if (!platform::hasStandardOutput()) {
            platform::Application::messageBox(*asked.answer, kProgramTitle);
            return 0;
        }
        std::fputs(asked.answer->c_str(), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }

    // The toolkit takes its own options out of argv; what is left of the
    // options is none of ours.
    platform::Application::initialize(argc, argv);
    const WindowArguments given = parseWindowArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (given.unknownOption) {
        if (platform::hasStandardError())
            std::fputs(unknownOptionText(*given.unknownOption).c_str(), stderr);
        else
            platform::Application::messageBox(unknownOptionText(*given.unknownOption), kProgramTitle);
        return 2;
    }
    platform::Application::setTitle(kProgramTitle);

    // The constructors set the globals AviForm and InfoFrm; creating the
    // main window runs FormCreate. The codec dialog stays hidden.
    auto aviForm = std::make_unique<TAviForm>();
    auto infoFrm = std::make_unique<TInfoFrm>();

    // Files and folders named on the command line (a desktop entry's %F)
    // are checked as a batch once the window shows. On Windows the patterns
    // among them are expanded here, as the shell does not.
    const platform::ExpandedNames names = platform::expandWildcards(given.names, true);
    aviForm->show();
    for (const std::string& pattern : names.unmatched)
        platform::Application::messageBox(platform::unmatchedPatternText(pattern), "Fel!");
    if (!names.names.empty())
        aviForm->takeFiles(names.names);
    platform::Application::run(*aviForm);
    // The close query has stored the settings.
    platform::Application::endAfterLoop();
    return 0;
}
