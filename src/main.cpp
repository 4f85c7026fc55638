// Klippvy: program start.
#include <memory>

#include "info/info_form.h"
#include "platform/application.h"
#include "shell/avi_form.h"

int main(int argc, char** argv)
{
    platform::Application::initialize(argc, argv);
    platform::Application::setTitle(kProgramTitel);

    // The constructors set the globals AviForm and InfoFrm; creating the
    // main window runs FormCreate. The codec dialog stays hidden.
    auto aviForm = std::make_unique<TAviForm>();
    auto infoFrm = std::make_unique<TInfoFrm>();

    aviForm->show();
    platform::Application::run(*aviForm);
    return 0;
}
