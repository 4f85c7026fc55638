// How the codec dialog draws, read back from its pixels: the dialog's face
// behind its labels and inside its group, every text whole in its control,
// at the DPI this process runs at, and again in a child started at 96 and at
// 144 DPI. With KLIPPVY_PICTURE_DIR set, the dialog is also written there as
// a bitmap (codec-info-<dpi>.bmp), which tools/screenshots-win32.sh turns
// into the pictures of docs/; KLIPPVY_PICTURE_FILM then names the film.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "info/info_form.h"
#include "platform/front/application.h"
#include "platform/front/file_dialog.h"
#include "platform/ui/win32/win32_backend.h"
#include "platform/base/win32/wide.h"
#include "shell/avi_form.h"
#include "win32_registry_support.h"

using platform::win32::narrow;
using platform::win32::widen;

namespace {

const std::string kFixtures = KLIPPVY_FIXTURES;
const std::string kCodecsDat = KLIPPVY_SOURCE_DIR "/data/Codecs.dat";

int processDpi()
{
    const HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi;
}

// A window's pixels as the screen shows them, top row first, 0x00RRGGBB.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Picture take(HWND window, bool whole)
{
    RECT r{};
    if (whole)
        ::GetWindowRect(window, &r);
    else
        ::GetClientRect(window, &r);
    Picture p;
    p.width = r.right - r.left;
    p.height = r.bottom - r.top;
    const HDC dc = whole ? ::GetWindowDC(window) : ::GetDC(window);
    const HDC memory = ::CreateCompatibleDC(dc);
    const HBITMAP bitmap = ::CreateCompatibleBitmap(dc, p.width, p.height);
    const HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, p.width, p.height, dc, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = p.width;
    info.bmiHeader.biHeight = -p.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
    ::GetDIBits(memory, bitmap, 0, p.height, p.pixels.data(), &info, DIB_RGB_COLORS);
    for (auto& pixel : p.pixels)
        pixel &= 0xFFFFFF;
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(window, dc);
    return p;
}

void writeBitmap(const Picture& p, const std::string& path)
{
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = p.width;
    info.biHeight = -p.height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    const DWORD bytes = static_cast<DWORD>(p.pixels.size() * 4);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + bytes;
    FILE* out = _wfopen(widen(path).c_str(), L"wb");
    ASSERT_NE(out, nullptr) << path;
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info, sizeof info, 1, out);
    std::fwrite(p.pixels.data(), 1, bytes, out);
    std::fclose(out);
}

std::uint32_t rgb(COLORREF c)
{
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// The share of the pixels of a rectangle that have the colour.
double shareOf(const Picture& p, RECT r, std::uint32_t colour)
{
    int same = 0, all = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x, ++all)
            same += p.at(x, y) == colour;
    return all ? static_cast<double>(same) / all : 0;
}

// A child's rectangle in its parent's client coordinates.
RECT placeOf(HWND child)
{
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string textOf(HWND window)
{
    wchar_t buffer[1024] = {};
    ::GetWindowTextW(window, buffer, 1024);
    return narrow(buffer);
}

// The size of a text in the font the control draws it with.
SIZE textExtent(HWND control, const std::wstring& text)
{
    const HDC dc = ::GetDC(control);
    const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE s{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    return s;
}

} // namespace

TEST(CodecDialogLook, DrawsTheDialogFaceAndWholeTextsAtThisDpi)
{
    int argc = 0;
    platform::Application::initialize(argc, nullptr);
    win32test::removeSettingsKeys();
    TAviForm form(kCodecsDat);
    TInfoFrm info;
    form.show();
    platform::Application::processMessages();
    const char* film = std::getenv("KLIPPVY_PICTURE_FILM");
    const std::string path = film ? film : kFixtures + "/xvid_mp3.avi";
    platform::win32ui::setOpenDialogAnswerForTesting([&](const platform::OpenFileDialog&) {
        return std::optional<std::vector<std::string>>(std::vector<std::string>{path});
    });
    form.ppna1Click();
    platform::win32ui::setOpenDialogAnswerForTesting({});
    const HWND main = ::FindWindowW(L"KlippvyForm", L"Klippvy 0.2");
    const HWND list = ::FindWindowExW(main, nullptr, WC_LISTVIEWW, nullptr);
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    form.HgKlick.userPopup();
    ASSERT_TRUE(form.Info.enabled());
    form.Info.userClick();
    platform::Application::processMessages();
    const HWND dialog = ::FindWindowW(L"KlippvyForm", L"CODEC-information");
    ASSERT_NE(dialog, nullptr);
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    platform::Application::processMessages();
    ::Sleep(200);

    const int dpi = processDpi();
    const Picture client = take(dialog, false);
    if (const char* folder = std::getenv("KLIPPVY_PICTURE_DIR"))
        writeBitmap(take(dialog, true), std::string(folder) + "/codec-info-" + std::to_string(dpi) + ".bmp");

    const std::uint32_t face = rgb(::GetSysColor(COLOR_BTNFACE));
    const HWND group = ::FindWindowExW(dialog, nullptr, L"BUTTON", L"AVI-info");
    ASSERT_NE(group, nullptr);
    // The group's inside below its caption: face, but for its few texts.
    RECT inside = placeOf(group);
    inside.top += (inside.bottom - inside.top) / 4;
    ::InflateRect(&inside, -4, -4);
    EXPECT_GT(shareOf(client, inside, face), 0.9) << dpi;

    // Every text label: on the face, and as wide and high as its text. One
    // sized to its text draws it within that size: given room beyond it, it
    // puts no ink there (a font engine that places glyphs wider than their
    // measured widths cut "https://www.xvid.com/" to "https://www.xvid.con").
    std::vector<HWND> labels;
    for (HWND label = ::FindWindowExW(dialog, nullptr, L"STATIC", nullptr); label != nullptr;
         label = ::FindWindowExW(dialog, label, L"STATIC", nullptr))
        labels.push_back(label);
    for (const HWND label : labels) {
        const std::string text = textOf(label);
        if (text.empty())
            continue;
        const RECT r = placeOf(label);
        EXPECT_GT(shareOf(client, r, face), 0.5) << text << " at " << dpi;
        const SIZE s = textExtent(label, widen(text));
        EXPECT_GE(r.right - r.left, std::min<LONG>(s.cx, client.width - r.left)) << text << " at " << dpi;
        EXPECT_GE(r.bottom - r.top, s.cy) << text << " at " << dpi;
        const int room = 40;
        if (r.right - r.left > s.cx + 2 || r.right + room > client.width)
            continue;
        ::SetWindowPos(label, nullptr, 0, 0, r.right - r.left + room, r.bottom - r.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::RedrawWindow(label, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        const Picture wide = take(dialog, false);
        RECT beyond{r.right + 1, r.top, r.right + room, r.bottom};
        EXPECT_EQ(shareOf(wide, beyond, face), 1.0) << text << " at " << dpi;
        ::SetWindowPos(label, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const SIZE caption = textExtent(group, L"AVI-info");
    EXPECT_GT(placeOf(group).right - placeOf(group).left, caption.cx + 16) << dpi;
}

// The same in a process started at each DPI, as Wine reads it at start.
TEST(CodecDialogLook, AlikeAt96And144Dpi)
{
    if (std::getenv("KLIPPVY_DPI_CHILD") != nullptr)
        GTEST_SKIP() << "the child runs only the test above";
    HKEY desktop = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &desktop, nullptr),
              ERROR_SUCCESS);
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    ::SetEnvironmentVariableW(L"KLIPPVY_DPI_CHILD", L"1");
    for (const DWORD dpi : {96u, 144u}) {
        ::RegSetValueExW(desktop, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
        std::wstring line = L"\"" + std::wstring(self) + L"\" --gtest_filter=CodecDialogLook.DrawsTheDialogFace*";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        ASSERT_TRUE(::CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                     &process));
        ::CloseHandle(process.hThread);
        EXPECT_EQ(::WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
        DWORD status = 1;
        ::GetExitCodeProcess(process.hProcess, &status);
        ::CloseHandle(process.hProcess);
        EXPECT_EQ(status, 0u) << dpi;
    }
    ::SetEnvironmentVariableW(L"KLIPPVY_DPI_CHILD", nullptr);
    ::RegDeleteValueW(desktop, L"LogPixels");
    ::RegCloseKey(desktop);
    win32test::removeSettingsKeys();
}
