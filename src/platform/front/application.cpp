/*
 * Keeps the application's title and quit flag, and passes the remaining work to the user-interface
 * backend. Handlers run through dispatch(), which turns an exception into an error box that uses
 * the stored title as its caption.
 */
#include "platform/front/application.h"

#include "platform/front/backend.h"
#include "platform/front/events.h"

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
    // Cleared before the loop starts, so that a second run does not begin with the quit flag of
    // the first.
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
    return backend::messageBox(text, caption, buttons, messageKindFor(caption, buttons));
}

void Application::showError(const std::exception& error)
{
    backend::messageBox(error.what(), g_title, MessageButtons::Ok, MessageKind::Error);
}

MessageKind messageKindFor(const std::string& caption, MessageButtons buttons)
{
    // The buttons are tested before the caption, so a Yes/No box is a question even when its
    // caption is "Fel!".
    if (buttons == MessageButtons::YesNo)
        return MessageKind::Question;
    if (caption == "Fel!")
        return MessageKind::Error;
    if (caption == "Formatfel")
        return MessageKind::Warning;
    return MessageKind::Information;
}

void Application::terminate()
{
    backend::terminateProcess();
}

void Application::endAfterLoop()
{
    backend::endAfterLoop();
}

bool dispatch(const std::function<void()>& handler)
{
    // Only exceptions derived from std::exception stop here; others pass on to the caller.
    // Form::userClose relies on the false result to keep its window open.
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        Application::showError(e);
        return false;
    }
}

} // namespace platform
