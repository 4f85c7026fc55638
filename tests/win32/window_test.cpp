// The Win32 windows, driven by their own messages: menu commands by their
// ids, rows read back with LVM_GETITEMTEXTW, Escape posted during a scan,
// the codec dialog's texts, and the settings in the registry after a close.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "info/info_form.h"
#include "platform/front/application.h"
#include "platform/front/file_dialog.h"
#include "platform/ui/win32/win32_backend.h"
#include "platform/base/win32/wide.h"
#include "shell/avi_form.h"
#include "test_support.h"
#include "win32_registry_support.h"

using platform::win32::narrow;
using platform::win32::widen;

namespace {

// The tests build the real forms in this process, or start the finished program, and drive them
// with window messages, menu commands and a canned answer to the open dialog. What they check is
// read back from the controls, the registry, the clipboard and the form objects. WindowTest makes
// a new pair of forms for each of its tests, and its check helper carries a list of files through
// the menu command into the list view. The settings keys are shared by all runs, so they are
// removed before and after use.
const std::string kFixtures = KLIPPVY_FIXTURES;
const std::string kCodecsDat = KLIPPVY_SOURCE_DIR "/data/Codecs.dat";

// The buffer starts zeroed, so a window without text gives an empty string. Texts longer than 1023
// characters are cut.
std::string textOf(HWND window)
{
    wchar_t buffer[1024] = {};
    ::GetWindowTextW(window, buffer, 1024);
    return narrow(buffer);
}

// The text comes back raw, with the & of the access key and the tab before the shortcut, so
// expected strings must contain both.
std::string menuText(HMENU menu, int position)
{
    wchar_t buffer[256] = {};
    ::GetMenuStringW(menu, position, buffer, 256, MF_BYPOSITION);
    return narrow(buffer);
}

// The texts of every column of every row of a list view.
std::vector<std::vector<std::string>> rowsOf(HWND list)
{
    const int count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    const HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
    // The number of columns is asked of the header, a child control of the list view.
    const int columns = static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < count; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < columns; ++c) {
            wchar_t buffer[1024] = {};
            LVITEMW item{};
            // The message takes the row in wParam but the column from iSubItem. A fresh zeroed
            // buffer per cell keeps an earlier text from showing up in an empty one.
            item.iSubItem = c;
            item.pszText = buffer;
            item.cchTextMax = 1024;
            ::SendMessageW(list, LVM_GETITEMTEXTW, r, reinterpret_cast<LPARAM>(&item));
            row.push_back(narrow(buffer));
        }
        rows.push_back(row);
    }
    return rows;
}

// The texts of a window's children of a class, in their order.
std::vector<std::string> childTexts(HWND parent, const wchar_t* windowClass)
{
    std::vector<std::string> texts;
    // Each search resumes after the child found last, and a null start begins with the first. Only
    // direct children are found, not their own children.
    for (HWND child = ::FindWindowExW(parent, nullptr, windowClass, nullptr); child != nullptr;
         child = ::FindWindowExW(parent, child, windowClass, nullptr))
        texts.push_back(textOf(child));
    return texts;
}

bool contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Holds the main form and the codec dialog for one test, together with the window handles that the
// messages are sent to. The constructor shows the main form and looks up its handles; tests that
// depend on them would fail on null handles if its class or caption changed.
class WindowTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so all its tests share one initialized
    // Application while the forms are made anew.
    static void SetUpTestSuite()
    {
        int argc = 0;
        platform::Application::initialize(argc, nullptr);
        platform::Application::setTitle("Klippvy");
    }

    WindowTest()
    {
        // The keys go before the form is built, so no settings stored by an earlier test are there
        // for it to find.
        win32test::removeSettingsKeys();
        form_ = std::make_unique<TAviForm>(kCodecsDat);
        info_ = std::make_unique<TInfoFrm>();
        form_->show();
        platform::Application::processMessages();
        // The codec dialog has the same window class, so the caption is needed to tell the two
        // apart.
        main_ = ::FindWindowW(L"KlippvyForm", L"Klippvy 0.2");
        list_ = ::FindWindowExW(main_, nullptr, WC_LISTVIEWW, nullptr);
    }
    // The dialog answer is cleared first, because it may hold references to locals of a test that
    // has ended. The codec dialog goes before the main form, whose window owns it. The keys are
    // removed last, so that settings stored during the test or while the forms go away are removed
    // too.
    ~WindowTest() override
    {
        platform::win32ui::setOpenDialogAnswerForTesting({});
        info_.reset();
        form_.reset();
        win32test::removeSettingsKeys();
    }

    // The command of the item at a place of a top menu, as the menu sends it.
    void menuCommand(int top, int position)
    {
        // SendMessageW returns after the window has handled the command, so its effects can be
        // checked directly afterwards. The item must be a plain command: one that opens a submenu
        // has no id to send.
        const HMENU sub = ::GetSubMenu(::GetMenu(main_), top);
        ::SendMessageW(main_, WM_COMMAND, MAKEWPARAM(::GetMenuItemID(sub, position), 0), 0);
    }

    // The place must exist: for a missing item Windows returns all bits set, which would read as
    // both checked and grayed.
    UINT menuState(int top, int position)
    {
        return ::GetMenuState(::GetSubMenu(::GetMenu(main_), top), position, MF_BYPOSITION);
    }

    // Checks the files as the user does: the menu command, the files chosen
    // in the open dialog; the event runs when the dialog closes.
    void check(const std::vector<std::string>& files, const std::function<void()>& event = {})
    {
        // The answer refers to the files and the event by reference. That holds because the
        // command and the message loop below both run before check returns.
        platform::win32ui::setOpenDialogAnswerForTesting([&](const platform::OpenFileDialog& dialog) {
            EXPECT_TRUE(dialog.multiSelect());
            if (event)
                event();
            return std::optional<std::vector<std::string>>(files);
        });
        menuCommand(0, 0);
        platform::Application::processMessages();
    }

    std::unique_ptr<TAviForm> form_;
    std::unique_ptr<TInfoFrm> info_;
    HWND main_ = nullptr;
    HWND list_ = nullptr;
};

} // namespace

TEST_F(WindowTest, StartsWithItsCaptionMenusColumnsAndGauge)
{
    ASSERT_NE(main_, nullptr);
    ASSERT_NE(list_, nullptr);
    EXPECT_TRUE(::IsWindowVisible(main_));
    RECT outer{};
    ::GetWindowRect(main_, &outer);
    EXPECT_EQ(outer.right - outer.left, 716);
    EXPECT_EQ(outer.bottom - outer.top, 480);

    const HMENU bar = ::GetMenu(main_);
    ASSERT_EQ(::GetMenuItemCount(bar), 4);
    EXPECT_EQ(menuText(bar, 0), "&Arkiv");
    EXPECT_EQ(menuText(bar, 2), "Inställningar");
    EXPECT_EQ(menuText(::GetSubMenu(bar, 0), 0), "&Kontrollera fil(er)...\tCtrl+O");
    EXPECT_TRUE(menuState(2, 0) & MF_CHECKED);

    const HWND header = reinterpret_cast<HWND>(::SendMessageW(list_, LVM_GETHEADER, 0, 0));
    ASSERT_EQ(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 7);
    // Each column holds its caption and the widest texts the program writes
    // in it, in the list's font (a cell's text inside 6 pixels on each side,
    // a header's inside three edges); the codec column, with room to spare,
    // keeps its designed width.
    const struct {
        const wchar_t* caption;
        std::vector<const wchar_t*> texts;
    } fit[] = {
        {L"", {}},
        {L"Storlek", {L"1 023 bytes", L"999 999 MB"}},
        {L"CODEC/Format", {}},
        {L"Upplösning", {L"1920 X 1080"}},
        {L"Längd", {L"*00:00:00", L"Avbruten"}},
        {L"FPS", {L"29.970"}},
        {L"Ljud", {L"Nej"}},
    };
    const HDC dc = ::GetDC(list_);
    const HGDIOBJ oldFont = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(list_, WM_GETFONT, 0, 0)));
    const auto extent = [dc](const wchar_t* text) {
        SIZE size{};
        ::GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size);
        return static_cast<long>(size.cx);
    };
    int others = 0;
    for (int c = 1; c < 7; ++c) {
        const long width = static_cast<long>(::SendMessageW(list_, LVM_GETCOLUMNWIDTH, c, 0));
        EXPECT_GE(width - 6 * ::GetSystemMetrics(SM_CXEDGE), extent(fit[c].caption)) << c;
        for (const wchar_t* text : fit[c].texts)
            EXPECT_GE(width - 12, extent(text)) << c;
        others += static_cast<int>(width);
    }
    const double scale = extent(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52.0 / 6.42;
    ::SelectObject(dc, oldFont);
    ::ReleaseDC(list_, dc);
    EXPECT_NEAR(::SendMessageW(list_, LVM_GETCOLUMNWIDTH, 2, 0), 230 * scale, 2);
    RECT client{};
    ::GetClientRect(list_, &client);
    EXPECT_EQ(::SendMessageW(list_, LVM_GETCOLUMNWIDTH, 0, 0), std::max(50L, client.right - others));

    // A column dragged narrower than its minimum keeps its width; one above
    // it takes the new width.
    const auto dragTo = [header](int column, int width) {
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        item.cxy = width;
        ::SendMessageW(header, HDM_SETITEMW, column, reinterpret_cast<LPARAM>(&item));
    };
    const LRESULT codecWidth = ::SendMessageW(list_, LVM_GETCOLUMNWIDTH, 2, 0);
    dragTo(2, 30);   // "CODEC/Format", at least 40
    EXPECT_EQ(::SendMessageW(list_, LVM_GETCOLUMNWIDTH, 2, 0), codecWidth);
    dragTo(2, 45);
    EXPECT_EQ(::SendMessageW(list_, LVM_GETCOLUMNWIDTH, 2, 0), 45);
    dragTo(6, 5);    // "Ljud" has none
    EXPECT_EQ(::SendMessageW(list_, LVM_GETCOLUMNWIDTH, 6, 0), 5);

    const HWND gauge = ::FindWindowExW(main_, nullptr, L"KlippvyGauge", nullptr);
    ASSERT_NE(gauge, nullptr);
    RECT g{};
    ::GetClientRect(gauge, &g);
    EXPECT_EQ(g.bottom, 26);
}

TEST_F(WindowTest, ListsCheckedFilmsAndEscapeEndsOnlyTheScan)
{
    // A film long enough that its scan processes events: the fixture over
    // and over.
    testsupport::TempDir dir;
    // The "å" and the space take a non-ASCII path through the dialog, the scan and the list.
    const std::string mpeg = dir.file("lång film.m1v");
    const std::string piece = testsupport::readFile(kFixtures + "/mpeg1_352x288_25.m1v");
    std::string film;
    // Whole copies are added until the film reaches 32 MiB, 33,554,432 bytes, so it may end up to
    // one copy longer. The piece must not be empty, or the loop would not end.
    while (film.size() < (32u << 20))
        film += piece;
    testsupport::writeFile(mpeg, film);
    const std::string xvid = kFixtures + "/xvid_mp3.avi";
    const std::string huffyuv = kFixtures + "/huffyuv.avi";
    // Escape waits in the queue until the scan of the first file processes
    // events.
    check({mpeg, xvid, huffyuv}, [this] { ::PostMessageW(list_, WM_KEYDOWN, VK_ESCAPE, 0); });

    const auto rows = rowsOf(list_);
    // All three files have a row, although Escape came during the first.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], mpeg);
    EXPECT_EQ(rows[0][4], "Avbruten");
    // The next file is listed in full, which shows that the Escape was used up by the first scan.
    // Its fifth text is empty, where the interrupted film has "Avbruten".
    EXPECT_EQ(rows[1], (std::vector<std::string>{xvid, "11 KB", "Xvid MPEG-4 Codec (DirectShow)", "64 X 48", "",
                                                 "25.000", "Ja"}));
    EXPECT_EQ(rows[2][2], "Huffyuv lossless codec");
    // Once the scan is over, the caption is the plain one, the check command can be chosen again
    // and the cancel flag is down.
    EXPECT_EQ(textOf(main_), "Klippvy 0.2");
    EXPECT_FALSE(menuState(0, 0) & MF_GRAYED);
    EXPECT_FALSE(form_->Avbryt);

    // An Escape while no scan runs changes nothing, also not the next scan.
    ::SendMessageW(list_, WM_KEYDOWN, VK_ESCAPE, 0);
    platform::Application::processMessages();
    check({mpeg});
    // New rows are added below the old ones, so after the first three this film is at index 3.
    EXPECT_NE(rowsOf(list_)[3][4], "Avbruten");
}

TEST_F(WindowTest, TheCodecDialogShowsTheCodecItsDriverAndTheFilm)
{
    check({kFixtures + "/xvid_mp3.avi"});
    LVITEMW state{};
    // The mask names the bits to change and state their new values; bits outside the mask are left
    // as they are.
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(list_, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    ASSERT_EQ(form_->FilmLista.selectedRow(), 0);
    // The popup event runs before the click, as when a user opens the context menu, and the item
    // must be enabled by the time it is chosen.
    form_->HgKlick.userPopup();
    ASSERT_TRUE(form_->Info.enabled());
    form_->Info.userClick();
    platform::Application::processMessages();

    const HWND dialog = ::FindWindowW(L"KlippvyForm", L"CODEC-information");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(::IsWindowVisible(dialog));
    // As an owned window, the dialog stays above the main window and is hidden when that is
    // minimized.
    EXPECT_EQ(::GetWindow(dialog, GW_OWNER), main_);
    const auto labels = childTexts(dialog, L"STATIC");
    EXPECT_TRUE(contains(labels, "Xvid MPEG-4 Codec (DirectShow)  (FourCC-id: XVID)"));
    EXPECT_TRUE(contains(labels, "Ljudströmmar:"));
    EXPECT_TRUE(contains(labels, "MPEG Layer 3"));
    EXPECT_TRUE(contains(childTexts(dialog, L"BUTTON"), "AVI-info"));
    RECT client{};
    ::GetClientRect(dialog, &client);
    // This is the client area, without frame and caption, unlike the outer size checked for the
    // main window.
    EXPECT_EQ(client.right, 653);
    EXPECT_EQ(client.bottom, 253);

    const HWND ok = ::FindWindowExW(dialog, nullptr, L"BUTTON", L"Okej!");
    // BM_CLICK acts as a press and release of the button, so the dialog gets its ordinary click
    // notification. Afterwards the window and the form object must both say that it is closed.
    ASSERT_NE(ok, nullptr);
    ::SendMessageW(ok, BM_CLICK, 0, 0);
    EXPECT_FALSE(::IsWindowVisible(dialog));
    EXPECT_FALSE(info_->showing());
}

TEST_F(WindowTest, ClosingStoresTheSettingsInTheMachinesKey)
{
    // The option starts checked, so one command turns it off, and the stored value differs from
    // the default.
    menuCommand(2, 0);   // "Kolla längd på MPEG-filer"
    EXPECT_FALSE(menuState(2, 0) & MF_CHECKED);
    ::SendMessageW(main_, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindowVisible(main_));
    EXPECT_TRUE(platform::Application::quitRequested());

    HKEY key = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Kanalgrus\\Klippvu", 0, KEY_READ, &key), ERROR_SUCCESS);
    // 7 is neither of the two values expected in these tests, so a query that wrote nothing could
    // not pass for a stored 0.
    DWORD check = 7, size = sizeof check, type = 0;
    EXPECT_EQ(::RegQueryValueExW(key, L"CheckMPEG", nullptr, &type, reinterpret_cast<BYTE*>(&check), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(check, 0u);
    // With a null data pointer the query gives the type and size alone; the text itself is not
    // compared.
    EXPECT_EQ(::RegQueryValueExW(key, L"Previewer", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    ::RegCloseKey(key);
}

// The program itself: klippvy.exe starts with its window, laid out for the
// screen's DPI, and, closed by its close box, stores the settings.
TEST(ProgramStart, KlippvyExeShowsItsWindowAndStoresTheSettingsOnClose)
{
    HKEY desktop = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &desktop, nullptr),
              ERROR_SUCCESS);
    for (const DWORD dpi : {96u, 144u}) {
        // Wine takes the DPI from here when a process starts.
        ::RegSetValueExW(desktop, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
        win32test::removeSettingsKeys();
        std::wstring program = widen(KLIPPVY_PROGRAM);
        std::wstring line = L"\"" + program + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        ASSERT_TRUE(::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                     &startup, &process));
        ::CloseHandle(process.hThread);
        HWND window = nullptr;
        for (int i = 0; i < 600 && (window == nullptr || !::IsWindowVisible(window)); ++i) {
            ::Sleep(50);
            window = ::FindWindowW(L"KlippvyForm", L"Klippvy 0.2");
        }
        ASSERT_NE(window, nullptr) << dpi;
        EXPECT_TRUE(::IsWindowVisible(window));
        RECT outer{};
        ::GetWindowRect(window, &outer);
        EXPECT_EQ(outer.right - outer.left, static_cast<LONG>(716 * dpi / 96)) << dpi;
        // "Upplösning" fits its header in the list's font at this DPI.
        const HWND list = ::FindWindowExW(window, nullptr, WC_LISTVIEWW, nullptr);
        ASSERT_NE(list, nullptr) << dpi;
        const HFONT font = ::CreateFontW(::MulDiv(-11, static_cast<int>(dpi), 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                                         FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                         DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Arial");
        const HDC dc = ::GetDC(nullptr);
        const HGDIOBJ oldFont = ::SelectObject(dc, font);
        SIZE caption{};
        ::GetTextExtentPoint32W(dc, L"Upplösning", 10, &caption);
        ::SelectObject(dc, oldFont);
        ::ReleaseDC(nullptr, dc);
        ::DeleteObject(font);
        EXPECT_GE(::SendMessageW(list, LVM_GETCOLUMNWIDTH, 3, 0), caption.cx + ::MulDiv(12, static_cast<int>(dpi), 96))
            << dpi;
        ::PostMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(::WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
        DWORD status = 1;
        ::GetExitCodeProcess(process.hProcess, &status);
        ::CloseHandle(process.hProcess);
        EXPECT_EQ(status, 0u);

        HKEY key = nullptr;
        ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Kanalgrus\\Klippvu", 0, KEY_READ, &key),
                  ERROR_SUCCESS);
        DWORD check = 7, size = sizeof check;
        EXPECT_EQ(::RegQueryValueExW(key, L"CheckMPEG", nullptr, nullptr, reinterpret_cast<BYTE*>(&check), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(check, 1u);
        EXPECT_EQ(::RegQueryValueExW(key, L"Previewer", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
        ::RegCloseKey(key);
    }
    ::RegDeleteValueW(desktop, L"LogPixels");
    ::RegCloseKey(desktop);
    win32test::removeSettingsKeys();
}

// The program declares itself aware of the system's DPI, which is all that
// it scales by, and not per monitor, since it does not rescale a window on a
// monitor of another DPI: Windows then scales it. (Wine treats every
// program as aware per monitor, so the declaration is read from the file.)
TEST(ProgramStart, KlippvyExeDeclaresTheDpiAwarenessItHas)
{
    const HMODULE module = ::LoadLibraryExW(widen(KLIPPVY_PROGRAM).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));   // RT_MANIFEST
    ASSERT_NE(found, nullptr);
    const auto* bytes = static_cast<const char*>(::LockResource(::LoadResource(module, found)));
    const std::string manifest(bytes, ::SizeofResource(module, found));
    ::FreeLibrary(module);
    EXPECT_NE(manifest.find("WindowsSettings\">true</dpiAware>"), std::string::npos) << manifest;
    EXPECT_EQ(manifest.find("PerMonitor"), std::string::npos) << manifest;
    EXPECT_EQ(manifest.find("/pm"), std::string::npos) << manifest;
}

namespace {

// The message boxes a process shows, one after the other: each one's
// caption and text, answered with OK.
struct ShownBox {
    std::string caption;
    std::string text;
};

struct BoxSearch {
    DWORD process;
    HWND found;
};

BOOL CALLBACK findBox(HWND window, LPARAM data)
{
    auto* s = reinterpret_cast<BoxSearch*>(data);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    if (owner == s->process && std::wstring(name) == L"#32770" && ::IsWindowVisible(window)) {
        s->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND boxOf(DWORD process)
{
    BoxSearch search{process, nullptr};
    ::EnumWindows(findBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<ShownBox> answerBoxes(DWORD process, std::size_t count)
{
    std::vector<ShownBox> boxes;
    for (int i = 0; i < 600 && boxes.size() < count; ++i) {
        const HWND box = boxOf(process);
        if (box == nullptr) {
            ::Sleep(50);
            continue;
        }
        boxes.push_back({textOf(box), textOf(::GetDlgItem(box, 0xFFFF))});
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        for (int j = 0; j < 100 && ::IsWindow(box); ++j)
            ::Sleep(20);
    }
    return boxes;
}

// The window program started with the arguments written after its name,
// ended when the object goes if a failed expectation left it waiting.
class StartedProgram {
public:
    StartedProgram(const std::wstring& arguments, const STARTUPINFOW& startup)
    {
        const std::wstring program = widen(KLIPPVY_PROGRAM);
        std::wstring line = L"\"" + program + L"\" " + arguments;
        STARTUPINFOW info = startup;
        info.cb = sizeof info;
        if (::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &info,
                             &process_))
            ::CloseHandle(process_.hThread);
    }
    ~StartedProgram()
    {
        if (process_.hProcess != nullptr) {
            ::TerminateProcess(process_.hProcess, 1);
            ::CloseHandle(process_.hProcess);
        }
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    bool started() const { return process_.hProcess != nullptr; }
    HANDLE handle() const { return process_.hProcess; }
    DWORD id() const { return process_.dwProcessId; }

private:
    PROCESS_INFORMATION process_{};
};

} // namespace

// Started from Explorer or cmd.exe, the window program has no standard
// output or error: the help and an unknown option are told in a box.
TEST(ProgramStart, KlippvyExeWithoutStandardOutputAnswersInABox)
{
    const struct {
        const wchar_t* argument;
        const char* text;
        DWORD status;
    } cases[] = {
        {L"/?", "Användning: klippvy", 0},
        {L"--help", "Användning: klippvy", 0},
        {L"--frukt", "klippvy: okänd flagga --frukt", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(c.argument));
        STARTUPINFOW startup{};
        startup.dwFlags = STARTF_USESTDHANDLES;  // all three none
        const StartedProgram program(c.argument, startup);
        ASSERT_TRUE(program.started());
        const auto boxes = answerBoxes(program.id(), 1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Klippvy");
        EXPECT_EQ(boxes[0].text.find(c.text), 0u) << boxes[0].text;
        ASSERT_EQ(::WaitForSingleObject(program.handle(), 30000), WAIT_OBJECT_0);
        DWORD status = 99;
        ::GetExitCodeProcess(program.handle(), &status);
        EXPECT_EQ(status, c.status);
    }
}

// Names from Explorer and patterns from cmd.exe: the whole command line is
// read in UTF-16, and each pattern stands for the files it matches.
TEST(ProgramStart, KlippvyExeTakesNamesOfAnyScriptAndExpandsPatterns)
{
    win32test::removeSettingsKeys();
    testsupport::TempDir dir;
    const std::string mpeg = testsupport::readFile(kFixtures + "/mpeg1_352x288_25.m1v");
    const std::string named = dir.file("Åsa öl 日本語 🎬.avi");
    for (const std::string& path : {named, dir.file("b1.avi"), dir.file("B2.avi")})
        testsupport::writeFile(path, mpeg);
    const StartedProgram program(L"\"" + widen(named) + L"\" \"" + widen(dir.file("b*.avi")) + L"\" \"" +
                                     widen(dir.file("inget*.mpg")) + L"\"",
                                 STARTUPINFOW{});
    ASSERT_TRUE(program.started());
    const auto boxes = answerBoxes(program.id(), 4);
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].caption, "Fel!");
    EXPECT_EQ(boxes[0].text, "Hittar inga filer som matchar \"" + dir.file("inget*.mpg") + "\"");
    const std::vector<std::string> films{named, dir.file("b1.avi"), dir.file("B2.avi")};
    for (std::size_t i = 0; i < films.size(); ++i) {
        EXPECT_EQ(boxes[i + 1].caption, "Info");
        EXPECT_EQ(boxes[i + 1].text, "Detta verkar som om \"" + films[i] + "\" egentligen är en MPEG-fil!");
    }
    HWND window = nullptr;
    for (int i = 0; i < 200 && window == nullptr; ++i) {
        ::Sleep(50);
        window = ::FindWindowW(L"KlippvyForm", L"Klippvy 0.2");
    }
    ASSERT_NE(window, nullptr);
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(::WaitForSingleObject(program.handle(), 30000), WAIT_OBJECT_0);
    win32test::removeSettingsKeys();
}

namespace {

// Holds Ctrl down for this thread while it lives, as the key state the
// window reads says.
struct ControlDown {
    // The high bit of a key's byte means that it is down.
    ControlDown() { set(0x80); }
    ~ControlDown() { set(0); }
    static void set(BYTE state)
    {
        // SetKeyboardState replaces all 256 entries, so the present ones are read first and just
        // the general and the left Ctrl key are changed.
        BYTE keys[256];
        ::GetKeyboardState(keys);
        keys[VK_CONTROL] = state;
        keys[VK_LCONTROL] = state;
        ::SetKeyboardState(keys);
    }
};

// Returns an empty string if the clipboard cannot be opened or holds no Unicode text. The data
// stays the clipboard's own: it is copied while locked, before the clipboard is closed, and never
// freed here.
std::string clipboardText()
{
    std::string text;
    if (!::OpenClipboard(nullptr))
        return text;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(::GlobalLock(data))) {
            text = narrow(wide);
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text;
}

} // namespace

TEST_F(WindowTest, ShortcutsSelectionOfSeveralRowsAndCopying)
{
    const std::string xvid = kFixtures + "/xvid_mp3.avi";
    const std::string huffyuv = kFixtures + "/huffyuv.avi";
    platform::win32ui::setOpenDialogAnswerForTesting([&](const platform::OpenFileDialog&) {
        return std::optional<std::vector<std::string>>(std::vector<std::string>{xvid, huffyuv});
    });
    {
        ControlDown control;
        ::PostMessageW(list_, WM_KEYDOWN, 'O', 0);   // Ctrl+O: "Kontrollera fil(er)..."
        platform::Application::processMessages();
    }
    ASSERT_EQ(rowsOf(list_).size(), 2u);
    EXPECT_NE(menuText(::GetSubMenu(::GetMenu(main_), 0), 0).find("\tCtrl+O"), std::string::npos);
    // The first row came current and selected.
    EXPECT_EQ(form_->FilmLista.selectedRow(), 0);
    EXPECT_EQ(::SendMessageW(list_, LVM_GETNEXTITEM, -1, LVNI_FOCUSED), 0);

    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    ::SendMessageW(list_, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    ::SendMessageW(list_, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    EXPECT_EQ(form_->FilmLista.selectedRows(), (std::vector<int>{0, 1}));

    ::OpenClipboard(nullptr);
    ::EmptyClipboard();
    ::CloseClipboard();
    {
        ControlDown control;
        ::PostMessageW(list_, WM_KEYDOWN, 'C', 0);
        platform::Application::processMessages();
    }
    const std::string copied = clipboardText();
    EXPECT_NE(copied.find(xvid), std::string::npos) << copied;
    EXPECT_NE(copied.find(huffyuv), std::string::npos) << copied;
    EXPECT_NE(copied.find("\r\n"), std::string::npos) << copied;
}

// Ctrl+Q and Ctrl+W close the window as its close box does, the settings
// stored; "&Avsluta" shows no key of its own. The list has the keys from the
// first show.
TEST_F(WindowTest, CtrlQAndCtrlWCloseAsTheCloseBoxDoes)
{
    EXPECT_EQ(::GetFocus(), list_);
    EXPECT_EQ(menuText(::GetSubMenu(::GetMenu(main_), 0), 2), "&Avsluta");
    for (const UINT key : {UINT('Q'), UINT('W')}) {
        form_->show();
        form_->CMPEG.setChecked(key == 'Q');
        {
            ControlDown control;
            ::PostMessageW(list_, WM_KEYDOWN, key, 0);
            platform::Application::processMessages();
        }
        EXPECT_FALSE(::IsWindowVisible(main_)) << char(key);
        EXPECT_TRUE(form_->isClosed()) << char(key);
        HKEY settings = nullptr;
        ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Kanalgrus\\Klippvu", 0, KEY_READ, &settings),
                  ERROR_SUCCESS);
        DWORD check = 7, size = sizeof check;
        EXPECT_EQ(::RegQueryValueExW(settings, L"CheckMPEG", nullptr, nullptr, reinterpret_cast<BYTE*>(&check), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(check, key == 'Q' ? 1u : 0u) << char(key);
        ::RegCloseKey(settings);
    }
}
