// In-memory backend.
// Implemented: application title, message loop (returns at once), pending
// events with scripted injection, message boxes and open dialogs answered
// from a script, screen area, quit and terminate recorded instead of performed,
// the clipboard's text kept.
// Forms and controls get no peers: their state lives in the front classes.
// Not implemented: painting, real key and mouse input (tests call the
// front's user... methods), the toolkit's end after the message loop.
#include <deque>
#include <map>

#include "platform/front/backend.h"
#include "platform/front/file_dialog.h"
#include "platform/front/form.h"
#include "platform/ui/headless/headless.h"

namespace platform::headless {
namespace {

struct State {
    std::deque<MessageResult> answers;
    std::vector<MessageBoxRecord> boxes;
    std::deque<std::optional<std::vector<std::string>>> dialogResults;
    std::vector<OpenDialogRecord> dialogs;
    int calls = 0;
    std::multimap<int, std::function<void()>> events;
    std::function<void()> hook;
    bool terminated = false;
    int quits = 0;
    Rect screen{0, 0, 1920, 1080};
    std::string clipboard;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

const std::string& clipboardText()
{
    return state().clipboard;
}

void reset()
{
    State& s = state();
    s = State{};
}

void queueMessageBoxAnswer(MessageResult answer)
{
    state().answers.push_back(answer);
}

const std::vector<MessageBoxRecord>& messageBoxes()
{
    return state().boxes;
}

void queueOpenDialogResult(std::optional<std::vector<std::string>> files)
{
    state().dialogResults.push_back(std::move(files));
}

const std::vector<OpenDialogRecord>& openDialogs()
{
    return state().dialogs;
}

int processMessagesCalls()
{
    return state().calls;
}

void atProcessMessagesCall(int call, std::function<void()> event)
{
    state().events.emplace(call, std::move(event));
}

void setProcessMessagesHook(std::function<void()> hook)
{
    state().hook = std::move(hook);
}

bool terminateRequested()
{
    return state().terminated;
}

int quitCalls()
{
    return state().quits;
}

void setScreenArea(Rect area)
{
    state().screen = area;
}

} // namespace platform::headless

namespace platform::backend {

using headless::state;

void initialize(int&, char**) {}
void titleChanged(const std::string&) {}
void attachForm(Form&) {}
void runMessageLoop(Form&) {}
void quit()
{
    ++state().quits;
}

void processMessages(bool /*throttled*/)
{
    auto& s = state();
    const int call = ++s.calls;
    if (!s.events.empty()) {
        auto range = s.events.equal_range(call);
        std::vector<std::function<void()>> due;
        for (auto it = range.first; it != range.second; ++it)
            due.push_back(std::move(it->second));
        s.events.erase(range.first, range.second);
        for (auto& e : due)
            e();
    }
    if (s.hook)
        s.hook();
}

MessageResult messageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                         MessageKind kind)
{
    auto& s = state();
    headless::MessageBoxRecord r{text, caption, buttons, MessageResult::Ok, kind};
    if (!s.answers.empty()) {
        r.answer = s.answers.front();
        s.answers.pop_front();
    } else {
        r.answer = buttons == MessageButtons::YesNo ? MessageResult::No : MessageResult::Ok;
    }
    s.boxes.push_back(r);
    return r.answer;
}

bool runOpenDialog(OpenFileDialog& dialog)
{
    auto& s = state();
    s.dialogs.push_back({dialog.filter(), dialog.title(), dialog.multiSelect()});
    if (s.dialogResults.empty())
        return false;
    auto result = std::move(s.dialogResults.front());
    s.dialogResults.pop_front();
    if (!result)
        return false;
    if (!dialog.multiSelect() && result->size() > 1)
        result->resize(1);
    dialog.setFiles(std::move(*result));
    return !dialog.files().empty();
}

Rect screenArea()
{
    return state().screen;
}

void terminateProcess()
{
    state().terminated = true;
}

void setClipboardText(const std::string& text)
{
    state().clipboard = text;
}

void endAfterLoop() {}

} // namespace platform::backend
