#pragma once
// The in-memory backend's controls for tests, benchmarks and fuzz targets:
// script the answers of message boxes and file dialogs, read back what was
// asked, and inject events at a chosen call of the pending-events processing.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/front/application.h"
#include "platform/front/control.h"

namespace platform::headless {

struct MessageBoxRecord {
    std::string text;
    std::string caption;
    MessageButtons buttons = MessageButtons::Ok;
    MessageResult answer = MessageResult::Ok;
    MessageKind kind = MessageKind::Information;
};

struct OpenDialogRecord {
    std::string filter;
    std::string title;
    bool multiSelect = false;
};

// Forgets all scripts, records and counters.
void reset();

// Message boxes: answers are taken in order; without one, Ok or No.
void queueMessageBoxAnswer(MessageResult answer);
const std::vector<MessageBoxRecord>& messageBoxes();

// Open dialogs: each queued result answers one dialog; a cancel answers
// nullopt. Without a queued result the dialog is cancelled.
void queueOpenDialogResult(std::optional<std::vector<std::string>> files);
const std::vector<OpenDialogRecord>& openDialogs();

// Pending-events processing: calls are counted from 1 since reset(); an
// event queued for call n runs inside that call.
int processMessagesCalls();
void atProcessMessagesCall(int call, std::function<void()> event);
// Runs inside every call, after the queued events.
void setProcessMessagesHook(std::function<void()> hook);

// Whether Application::terminate() was called since reset().
bool terminateRequested();
// How often Application::quit() was called since reset().
int quitCalls();

void setScreenArea(Rect area);

// What was last put on the clipboard since reset().
const std::string& clipboardText();

} // namespace platform::headless
