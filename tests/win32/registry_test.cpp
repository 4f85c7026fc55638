// The registry accessor on the Windows registry: the codec registrations
// that Wine's regedit imported, values of every type, and the settings,
// which fall back to the user's own copy where the machine's key may not be
// written.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>

#include "info/info_form.h"
#include "platform/base/error.h"
#include "platform/ui/headless/headless.h"
#include "platform/system/registry.h"
#include "platform/system/win32/registry_testing.h"
#include "platform/base/win32/wide.h"
#include "shell/avi_form.h"
#include "test_support.h"
#include "win32_registry_support.h"

using platform::Registry;
using platform::RootKey;

namespace {

// Ends in a backslash so that a codec's key name can be appended directly; kSettings is used whole
// and has none.
const char* const kIcm = "\\System\\CurrentControlSet\\Control\\MediaResources\\icm\\";
const char* const kSettings = "\\Software\\Kanalgrus\\Klippvu";

// Writing to the machine's keys refused while one lives.
struct WriteDenied {
    // The denial is a switch per root, not a count: with two of these alive for one root, the
    // first to go would lift it for both.
    explicit WriteDenied(RootKey root) : root_(root) { platform::win32::setWriteDeniedForTesting(root_, true); }
    ~WriteDenied() { platform::win32::setWriteDeniedForTesting(root_, false); }
    RootKey root_;
};

// The settings as a fresh accessor of the root reads them; -1 for none.
std::pair<int, std::string> stored(HKEY root)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, L"Software\\Kanalgrus\\Klippvu", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {-1, "<no key>"};
    DWORD value = 0, size = sizeof value;
    const bool hasInt = ::RegQueryValueExW(key, L"CheckMPEG", nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                                           &size) == ERROR_SUCCESS;
    wchar_t text[512] = {};
    // One character is held back from the size, 1022 of 1024 bytes, so the zeroed array stays
    // terminated even if the stored string has no terminator.
    DWORD bytes = sizeof text - sizeof(wchar_t);
    const bool hasText = ::RegQueryValueExW(key, L"Previewer", nullptr, nullptr, reinterpret_cast<BYTE*>(text),
                                            &bytes) == ERROR_SUCCESS;
    ::RegCloseKey(key);
    return {hasInt ? static_cast<int>(value) : -1, hasText ? platform::win32::narrow(text) : std::string("<none>")};
}

// Plants a value of any type and size without the accessor, creating the key if needed. The
// assertions require a void function, and a failed one leaves only this helper; the calling test
// runs on.
void setValue(HKEY root, const wchar_t* name, DWORD type, const void* data, DWORD size)
{
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(root, L"Software\\Kanalgrus\\Klippvu", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    ::RegCloseKey(key);
}

class SettingsOnWindows : public ::testing::Test {
protected:
    // The headless state is shared by the whole process, so it is reset on both sides of each
    // test. The members are built before this body and destroyed after the destructor's, so the
    // private registry and the folder outlast the last reset.
    SettingsOnWindows() { platform::headless::reset(); }
    ~SettingsOnWindows() override { platform::headless::reset(); }

    // A start of the program and a close of its window.
    std::unique_ptr<TAviForm> start() { return std::make_unique<TAviForm>(dir_.file("Codecs.dat")); }

    testsupport::TempDir dir_;
    win32test::PrivateRegistry registry_;
};

} // namespace

TEST(RegistryOnWindows, ReadsTheCodecRegistrationsThatRegeditImported)
{
    Registry reg(RootKey::LocalMachine);
    ASSERT_TRUE(reg.openKeyReadOnly(std::string(kIcm) + "vidc.XVID"));
    EXPECT_EQ(reg.readString("FriendlyName"), "Xvid MPEG-4 Codec");
    EXPECT_EQ(reg.readString("Driver"), "xvidvfw.dll");   // REG_EXPAND_SZ, taken unexpanded
    // A missing string reads as empty without an error, unlike a missing integer, which raises.
    EXPECT_EQ(reg.readString("Saknas"), "");
    ASSERT_TRUE(reg.openKeyReadOnly(std::string(kIcm) + "vidc.iv50"));   // any case
    // The file is UTF-8 under a REGEDIT4 header, which regedit reads in
    // the ANSI code page: the ® arrives as two characters, as imported.
    EXPECT_EQ(reg.readString("Description"), "Indeo\u00C2\u00AE video 5.10");

    // The accessor is reused while a codec's key is open; the leading backslash makes the path
    // start at the root, not at that key.
    ASSERT_TRUE(reg.openKeyReadOnly(kIcm));
    const std::vector<std::string> names = reg.keyNames();
    // Names are matched exactly, in the case they were registered with, though opening a key
    // ignores case. Other keys may be present as well.
    for (const char* name : {"vidc.cvid", "vidc.MRLE", "VIDC.IV50", "vidc.XVID", "vidc.HFYU", "msvideo"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    EXPECT_FALSE(reg.openKeyReadOnly(std::string(kIcm) + "vidc.NONE"));

    Registry user(RootKey::CurrentUser);
    ASSERT_TRUE(user.openKeyReadOnly(
        "\\Software\\Microsoft\\ActiveMovie\\devenum\\{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\cvid"));
    EXPECT_EQ(user.readString("FriendlyName"), "Cinepak Codec by Radius");
}

// Inside a snapshot a key is opened only when its parent lists it, names
// compared as the registry compares them; a write of the program's own
// ends the listing, a change by another is not seen until the snapshot ends.
TEST(RegistryOnWindows, ASnapshotOpensTheKeysItsParentsList)
{
    win32test::PrivateRegistry registry;
    const auto create = [](const wchar_t* path) {
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ::RegCloseKey(key);
    };
    create(L"System\\Codecs\\vidc.XVID");
    create(L"System\\Namn\\\u00C4rende");  // not ASCII: the system folds it

    Registry reg(RootKey::LocalMachine);
    {
        const platform::RegistrySnapshot snapshot;
        EXPECT_TRUE(reg.openKeyReadOnly("\\System\\Codecs\\vidc.xvid"));
        EXPECT_FALSE(reg.openKeyReadOnly("\\System\\Codecs\\vidc.DIVX"));
        EXPECT_FALSE(reg.openKeyReadOnly("\\System\\Saknas\\vidc.XVID"));
        EXPECT_TRUE(reg.openKeyReadOnly("\\System\\Namn\\\u00E4rende"));
        // Made behind the accessor's back after its parent was listed.
        create(L"System\\Codecs\\vidc.DIVX");
        EXPECT_FALSE(reg.openKeyReadOnly("\\System\\Codecs\\vidc.DIVX"));
        // Made through it.
        ASSERT_TRUE(reg.openKey("\\System\\Codecs\\vidc.MJPG", true));
        EXPECT_TRUE(reg.openKeyReadOnly("\\System\\Codecs\\vidc.MJPG"));
        EXPECT_TRUE(reg.openKeyReadOnly("\\System\\Codecs\\vidc.DIVX"));
    }
    create(L"System\\Codecs\\vidc.HFYU");
    EXPECT_TRUE(reg.openKeyReadOnly("\\System\\Codecs\\vidc.HFYU"));
}

TEST(RegistryOnWindows, DiscoveryNeedsFullAccessToTheRegistrations)
{
    Registry reg(RootKey::LocalMachine);
    EXPECT_TRUE(reg.keyHasFullAccess(kIcm));
    EXPECT_FALSE(reg.keyHasFullAccess(std::string(kIcm) + "vidc.NONE"));
    // From here only writing is refused: the full access check turns false while the read-only
    // open below still succeeds.
    WriteDenied denied(RootKey::LocalMachine);
    EXPECT_FALSE(reg.keyHasFullAccess(kIcm));
    EXPECT_TRUE(reg.openKeyReadOnly(kIcm));
}

TEST(RegistryOnWindows, TheCatalogueTakesTheInstalledCodecs)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("Codecs.dat"), "[XVID]\nDesc=XviD MPEG-4\nDLL=xvid.dll\n");
    platform::headless::reset();
    TAviForm form(dir.file("Codecs.dat"), TAviForm::WithoutStoredSettings);
    const auto entry = [&form](const std::string& fourcc) -> const TCodec* {
        for (int i = 0; i < form.AntalCodecs; ++i)
            if (form.Codecs[static_cast<std::size_t>(i)].FourCC == fourcc)
                return &form.Codecs[static_cast<std::size_t>(i)];
        return nullptr;
    };
    ASSERT_NE(entry("XVID"), nullptr);
    EXPECT_EQ(entry("XVID")->Namn, "Xvid MPEG-4 Codec (DirectShow)");
    EXPECT_EQ(entry("XVID")->DLL, "xvidvfw.dll");
    ASSERT_NE(entry("cvid"), nullptr);   // found by discovery
    EXPECT_EQ(entry("cvid")->Namn, "Cinepak Codec by Radius");
    EXPECT_TRUE(platform::headless::messageBoxes().empty());
}

TEST_F(SettingsOnWindows, StoredOnCloseUnderTheMachinesKey)
{
    auto form = start();
    form->CMPEG.setChecked(false);
    // The path mixes spaces, a Swedish letter and Japanese, which no single Western code page
    // holds, so it survives only if it is stored as UTF-16.
    form->PreviewerPath = "C:\\Program Files\\Visare ö 日本\\visare.exe";
    form->userClose();
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE), std::make_pair(0, form->PreviewerPath));
    // With the machine's key writable, no copy may appear under the user.
    EXPECT_EQ(stored(HKEY_CURRENT_USER).first, -1);
    auto again = start();
    EXPECT_FALSE(again->CMPEG.checked());
    // The caption shows only the file name of the stored path.
    EXPECT_EQ(again->caption(), "Klippvy 0.2 [visare.exe]");
}

TEST_F(SettingsOnWindows, WhereTheMachinesKeyIsDeniedTheUsersCopyKeepsThem)
{
    {
        // Declared before the forms, so it is destroyed after them and covers both the close that
        // stores and the next start. The end of the block lifts the denial for the second half.
        WriteDenied denied(RootKey::LocalMachine);
        auto form = start();
        form->CMPEG.setChecked(false);
        form->PreviewerPath = "C:\\Visare\\spela.exe";
        form->userClose();
        EXPECT_EQ(stored(HKEY_LOCAL_MACHINE).first, -1);
        EXPECT_EQ(stored(HKEY_CURRENT_USER), std::make_pair(0, std::string("C:\\Visare\\spela.exe")));
        // The next start reads the user's copy.
        auto again = start();
        EXPECT_FALSE(again->CMPEG.checked());
        EXPECT_EQ(again->PreviewerPath, "C:\\Visare\\spela.exe");
    }
    // The user's copy is read before the machine's key and, once it exists,
    // is the one written, so what was stored last is what comes back.
    const DWORD one = 1;
    // The two places now disagree, 1 for the machine and 0 for the user, so an unchecked box at
    // the next start proves that the user's copy was read.
    setValue(HKEY_LOCAL_MACHINE, L"CheckMPEG", REG_DWORD, &one, sizeof one);
    auto form = start();
    EXPECT_FALSE(form->CMPEG.checked());
    form->CMPEG.setChecked(true);
    form->userClose();
    // The machine's key may be written again by now, yet the new value replaces the user's 0.
    EXPECT_EQ(stored(HKEY_CURRENT_USER).first, 1);
    EXPECT_TRUE(start()->CMPEG.checked());
}

TEST_F(SettingsOnWindows, KeysOutsideSoftwareHaveNoUserCopy)
{
    WriteDenied denied(RootKey::LocalMachine);
    Registry reg(RootKey::LocalMachine);
    // Creation is asked for, but a key under System has nowhere else to go, so the open fails; the
    // same request under Software succeeds.
    EXPECT_FALSE(reg.openKey("\\System\\Klippvy", true));
    EXPECT_TRUE(reg.openKey(kSettings, true));
    // The accessor still has the machine's root, but the value lands in the user's key.
    reg.writeInteger("CheckMPEG", 5);
    EXPECT_EQ(stored(HKEY_CURRENT_USER).first, 5);
}

TEST_F(SettingsOnWindows, ValuesOfTheWrongTypeRaiseWithTheirTypeAndKey)
{
    const wchar_t text[] = L"1";
    const BYTE binary[] = {1, 2, 3};
    const DWORD number = 7;
    setValue(HKEY_LOCAL_MACHINE, L"Text", REG_SZ, text, sizeof text);
    setValue(HKEY_LOCAL_MACHINE, L"Binary", REG_BINARY, binary, sizeof binary);
    // Same type as Binary but with zero bytes: this one reads as an empty string, while the three
    // bytes of Binary raise.
    setValue(HKEY_LOCAL_MACHINE, L"Empty", REG_BINARY, binary, 0);
    setValue(HKEY_LOCAL_MACHINE, L"Number", REG_DWORD, &number, sizeof number);
    // The array's size covers all 11 characters, both terminators included, so the text after the
    // inner null really is stored; reading stops at that null and gives "före".
    const wchar_t cut[] = L"före\0efter";
    setValue(HKEY_LOCAL_MACHINE, L"Cut", REG_SZ, cut, sizeof cut);
    Registry reg(RootKey::LocalMachine);
    ASSERT_TRUE(reg.openKeyReadOnly(kSettings));
    const std::string key = "i registernyckeln \"HKEY_LOCAL_MACHINE\\Software\\Kanalgrus\\Klippvu\"";
    // Runs one read and returns its error message, or an empty string if nothing was raised, so a
    // read that wrongly succeeds fails the comparison.
    const auto errorOf = [](const auto& read) -> std::string {
        try {
            read();
        } catch (const platform::Error& e) {
            return e.what();
        }
        return {};
    };
    EXPECT_EQ(errorOf([&] { reg.readInteger("Text"); }),
              "Värdet \"Text\" " + key + " är av typen REG_SZ, inte ett heltal (REG_DWORD)");
    EXPECT_EQ(errorOf([&] { reg.readString("Binary"); }),
              "Värdet \"Binary\" " + key + " är av typen REG_BINARY, inte en sträng (REG_SZ eller REG_EXPAND_SZ)");
    EXPECT_EQ(errorOf([&] { reg.readInteger("Saknas"); }), "Värdet \"Saknas\" " + key + " finns inte");
    EXPECT_EQ(reg.readString("Empty"), "");
    EXPECT_EQ(reg.readInteger("Number"), 7);
    EXPECT_EQ(reg.readString("Cut"), "före");
    EXPECT_THROW(reg.writeInteger("CheckMPEG", 1), platform::Error);   // opened read-only
}
