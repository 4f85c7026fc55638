#pragma once
// What a user-interface backend (qt/, headless/, a future win32/) provides to
// the toolkit-neutral front classes. Only platform code includes this.
#include <string>

#include "platform/front/control.h"
#include "platform/front/message_box.h"

namespace platform {
class Form;
class OpenFileDialog;
}

namespace platform::backend {

void initialize(int& argc, char** argv);
void titleChanged(const std::string& title);
// Gives the form and every control and menu it holds a peer; called when the
// form is first shown, and may be called earlier by the backend.
void attachForm(Form& form);
void runMessageLoop(Form& mainForm);
// throttled: the call may be skipped when events were handled a moment ago.
void processMessages(bool throttled);
void quit();
MessageResult messageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                         MessageKind kind);
bool runOpenDialog(OpenFileDialog& dialog);
// The usable area of the screen, for centring.
Rect screenArea();
// Asks for the process to end at once.
void terminateProcess();
// After the message loop: ends the process at once unless the backend holds
// something it must hand over as the toolkit goes (then it returns).
void endAfterLoop();
void setClipboardText(const std::string& text);

} // namespace platform::backend
