/*
 * Fronts the backend's message loop and message boxes, and keeps two values of its own: the title,
 * which also captions error boxes, and the quit flag. Callers can poll that flag while the backend
 * is told to stop. dispatch() runs a handler and turns a std::exception into an error box.
 */
#include "platform/application.h"

#include "platform/backend.h"
#include "platform/events.h"

namespace platform {
namespace {
std::string g_title;
bool g_quit = false;
} // namespace

void Application::initialize(int& argc, char** argv)
{
    backend::initialize(argc, argv);
}

void Application::setTitle(const std::string& title)
{
    g_title = title;
    backend::titleChanged(g_title);
}

const std::string& Application::title()
{
    return g_title;
}

void Application::run(Form& mainForm)
{
    // Cleared before the loop starts, so a quit() from before this call does not show in
    // quitRequested().
    g_quit = false;
    backend::runMessageLoop(mainForm);
}

void Application::processMessages(Pace pace)
{
    backend::processMessages(pace == Pace::Throttled);
}

void Application::quit()
{
    g_quit = true;
    backend::quit();
}

bool Application::quitRequested()
{
    return g_quit;
}

MessageResult Application::messageBox(const std::string& text, const std::string& caption,
                                      MessageButtons buttons)
{
    return backend::messageBox(text, caption, buttons);
}

void Application::showError(const std::exception& error)
{
    backend::messageBox(error.what(), g_title, MessageButtons::Ok);
}

void Application::terminate()
{
    backend::terminateProcess();
}

bool dispatch(const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        // False tells the caller that the handler stopped partway. Exceptions not derived from
        // std::exception pass through.
        Application::showError(e);
        return false;
    }
}

} // namespace platform
