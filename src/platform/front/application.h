#pragma once
// The application object: title, message loop, pending events, message boxes,
// the general error display and ending the process.
#include <exception>
#include <string>

#include "platform/front/message_box.h"

namespace platform {

class Form;

class Application {
public:
    // Prepares the user-interface backend; call once, before any form exists.
    static void initialize(int& argc, char** argv);

    static void setTitle(const std::string& title);
    static const std::string& title();

    // Shows the main form and runs the message loop until it closes or
    // quit() is called.
    static void run(Form& mainForm);

    // Handles the events that are waiting, then returns at once. A loop that
    // calls in for every few hundred bytes of work passes Throttled: a
    // backend may then skip calls that come a moment after the last one,
    // which makes them cost next to nothing.
    enum class Pace { EveryCall, Throttled };
    static void processMessages(Pace pace = Pace::EveryCall);

    // Ends the message loop once control returns to it.
    static void quit();
    static bool quitRequested();

    static MessageResult messageBox(const std::string& text, const std::string& caption,
                                    MessageButtons buttons = MessageButtons::Ok);

    // The general error display: a message box with the application title
    // as caption and the error's text.
    static void showError(const std::exception& error);

    // Ends the process at once: no close query, no clean-up.
    static void terminate();

    // Ends the process once its message loop has ended and what it stores
    // is stored: the toolkit is not taken down, since that can wait on the
    // desktop (a selection handed to a clipboard manager, the session bus)
    // long after the window has gone. Only rows the user copied to the
    // clipboard are handed over first, so that they can still be pasted;
    // then this returns and the program ends as usual.
    static void endAfterLoop();
};

} // namespace platform
