// Win32 backend.
// Implemented: forms (caption, place and size, client size, border styles,
// centring, key preview, close query, keys that close, the control focused
// at the first show), the report list view (columns with their widths
// fitted to the font and their minimum widths, the filling column, rows,
// selection of one or several rows, the first rows current and selected,
// Ctrl+C, dropped files, scrolling into sight, the popup, the
// busy cursor), the gauge drawn with its percentage, labels (automatic size,
// "&" shown or not, colour, hand cursor, tooltip), bevels, the button
// (Enter), group boxes, the main menu and popup with mnemonics, ticks and
// shortcut keys, the clipboard, the multi-select open dialog, message boxes, the modeless dialog's keys, pending events
// throttled by the clock, quit and terminate.
// Sizes and places scaled by the system's DPI (the front lays out at 96);
// the manifest declares the program aware of that DPI only, so on a monitor
// of another DPI the system scales its windows.
// Not implemented: rescaling by the program itself when a window moves to a
// monitor of another DPI (WM_DPICHANGED), the application title in the task
// bar (the main window's caption stands there).
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/front/application.h"
#include "platform/front/backend.h"
#include "platform/front/file_dialog.h"
#include "platform/front/form.h"
#include "platform/system/win32/command_line.h"
#include "platform/ui/win32/win32_backend.h"
#include "platform/ui/win32/win32_ui.h"
#include "platform/base/win32/wide.h"

namespace platform::win32ui {

using win32::narrow;
using win32::widen;
namespace {

std::vector<DeferredPeer*>& dirtyPeers()
{
    static std::vector<DeferredPeer*> peers;
    return peers;
}

OpenDialogAnswer& openDialogAnswer()
{
    static OpenDialogAnswer answer;
    return answer;
}

std::chrono::steady_clock::time_point g_lastRound{};

// Key preview: the form of the window that gets a key sees it first; the
// key goes on to the window all the same.
void previewKey(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN)
        return;
    const HWND root = ::GetAncestor(msg.hwnd, GA_ROOT);
    if (FormWindow* form = root ? formWindowOf(root) : nullptr)
        form->form().userKeyDown(static_cast<int>(msg.wParam));
}

// A fixed dialog takes the keys of a dialog: Tab, Enter for its default
// button, Escape to close.
bool dialogMessage(MSG& msg)
{
    const HWND root = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    FormWindow* form = root ? formWindowOf(root) : nullptr;
    return form != nullptr && form->form().borderStyle() == BorderStyle::FixedDialog
           && ::IsDialogMessageW(root, &msg);
}

// A key that closes the form it was pressed in, as its close box does.
bool closeKey(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN)
        return false;
    const HWND root = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    FormWindow* form = root ? formWindowOf(root) : nullptr;
    if (!form)
        return false;
    const bool control = ::GetKeyState(VK_CONTROL) < 0;
    for (const std::string& keys : form->form().closeKeys()) {
        UINT key = 0;
        bool withControl = false;
        if (parseShortcut(keys, key, withControl) && key == msg.wParam && withControl == control) {
            form->form().userClose();
            return true;
        }
    }
    return false;
}

void handle(MSG& msg)
{
    if (closeKey(msg) || menuShortcut(msg))
        return;
    previewKey(msg);
    if (dialogMessage(msg))
        return;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
}

std::wstring filterText(const std::string& filter)
{
    std::wstring out;
    for (const FileFilter& f : parseFilter(filter)) {
        std::wstring patterns;
        for (const std::string& p : f.patterns)
            patterns += (patterns.empty() ? L"" : L";") + widen(p);
        out += widen(f.name) + L'\0' + patterns + L'\0';
    }
    return out + L'\0';
}

// The names of an Explorer-style multiple choice: the folder, then each
// name, each ended by a zero; a single choice is one full path.
std::vector<std::string> chosenFiles(const std::vector<wchar_t>& buffer)
{
    std::vector<std::wstring> parts;
    for (std::size_t i = 0; i < buffer.size() && buffer[i] != L'\0';) {
        std::wstring part(&buffer[i]);
        i += part.size() + 1;
        parts.push_back(std::move(part));
    }
    std::vector<std::string> files;
    if (parts.size() == 1) {
        files.push_back(narrow(parts[0]));
        return files;
    }
    std::wstring folder = parts.empty() ? L"" : parts[0];
    if (!folder.empty() && folder.back() != L'\\')
        folder.push_back(L'\\');
    for (std::size_t i = 1; i < parts.size(); ++i)
        files.push_back(narrow(folder + parts[i]));
    return files;
}

HWND activeOwner()
{
    const HWND active = ::GetActiveWindow();
    if (active != nullptr && formWindowOf(active) != nullptr)
        return active;
    return mainForm() ? formWindowOfForm(*mainForm()) : nullptr;
}

} // namespace

DeferredPeer::~DeferredPeer()
{
    auto& peers = dirtyPeers();
    peers.erase(std::remove(peers.begin(), peers.end(), this), peers.end());
}

void DeferredPeer::markDirty()
{
    if (pending_)
        return;
    pending_ = true;
    dirtyPeers().push_back(this);
}

void flushDeferred()
{
    std::vector<DeferredPeer*> peers;
    peers.swap(dirtyPeers());
    for (DeferredPeer* peer : peers) {
        peer->pending_ = false;
        peer->flush();
    }
}

void setOpenDialogAnswerForTesting(OpenDialogAnswer answer)
{
    openDialogAnswer() = std::move(answer);
}

} // namespace platform::win32ui

namespace platform::backend {

using namespace platform::win32ui;

void initialize(int&, char**)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
}

void titleChanged(const std::string&)
{
}

void attachForm(Form& form)
{
    attachFormWindow(form);
    if (form.isMainForm())
        win32::setShellOwner(formWindowOfForm(form));
}

void runMessageLoop(Form&)
{
    MSG msg;
    while (!Application::quitRequested()) {
        flushDeferred();
        if (::GetMessageW(&msg, nullptr, 0, 0) <= 0)
            break;
        handle(msg);
    }
}

void processMessages(bool throttled)
{
    const auto now = std::chrono::steady_clock::now();
    if (throttled && now - g_lastRound < std::chrono::milliseconds(kThrottleMilliseconds))
        return;
    g_lastRound = now;
    flushDeferred();
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));   // for the message loop
            break;
        }
        handle(msg);
    }
}

void quit()
{
    ::PostQuitMessage(0);
}

MessageResult messageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                         MessageKind kind)
{
    flushDeferred();
    UINT style = buttons == MessageButtons::YesNo ? MB_YESNO : MB_OK;
    switch (kind) {
    case MessageKind::Question: style |= MB_ICONQUESTION; break;
    case MessageKind::Warning: style |= MB_ICONWARNING; break;
    case MessageKind::Error: style |= MB_ICONERROR; break;
    default: style |= MB_ICONINFORMATION; break;
    }
    const int answer = ::MessageBoxW(activeOwner(), multiLineText(text).c_str(), displayText(caption).c_str(), style);
    if (buttons == MessageButtons::YesNo)
        return answer == IDYES ? MessageResult::Yes : MessageResult::No;
    return MessageResult::Ok;
}

bool runOpenDialog(OpenFileDialog& dialog)
{
    if (openDialogAnswer()) {
        const auto files = openDialogAnswer()(dialog);
        if (files)
            dialog.setFiles(*files);
        return files.has_value();
    }
    // Room for a hundred thousand names chosen at once (8 MB while the
    // dialog shows).
    std::vector<wchar_t> buffer(1 << 22, L'\0');
    const std::wstring filter = filterText(dialog.filter());
    const std::wstring title = widen(dialog.title());
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = activeOwner();
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    // The folder asked for (the last one, kept with the settings).
    const std::wstring startFolder = widen(dialog.folder());
    ofn.lpstrInitialDir = startFolder.empty() ? nullptr : startFolder.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR
                | (dialog.multiSelect() ? OFN_ALLOWMULTISELECT : 0);
    if (!::GetOpenFileNameW(&ofn))
        return false;
    dialog.setFiles(chosenFiles(buffer));
    if (!dialog.files().empty()) {
        const std::string& first = dialog.files().front();
        std::string folder = first.substr(0, first.find_last_of("\\/"));
        if (!folder.empty() && folder.back() == ':')
            folder += '\\'; // a drive's root
        dialog.setFolder(folder);
    }
    return true;
}

Rect screenArea()
{
    RECT r{0, 0, 1024, 768};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return Rect{unscaled(r.left), unscaled(r.top), unscaled(r.right - r.left), unscaled(r.bottom - r.top)};
}

void terminateProcess()
{
    ::ExitProcess(0);
}

// The system keeps what the clipboard holds after the process ends.
void endAfterLoop()
{
}

// The text in UTF-16 with CR LF line ends, as Windows programs paste it.
void setClipboardText(const std::string& text)
{
    std::wstring wide;
    for (const wchar_t c : widen(text)) {
        if (c == L'\n' && (wide.empty() || wide.back() != L'\r'))
            wide.push_back(L'\r');
        wide.push_back(c);
    }
    if (!::OpenClipboard(mainForm() ? formWindowOfForm(*mainForm()) : nullptr))
        return;
    ::EmptyClipboard();
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* to = ::GlobalLock(memory)) {
            std::memcpy(to, wide.c_str(), bytes);
            ::GlobalUnlock(memory);
            if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr)
                ::GlobalFree(memory);
        } else {
            ::GlobalFree(memory);
        }
    }
    ::CloseClipboard();
}

} // namespace platform::backend
