#pragma once
// Test helpers on the Windows registry.
#include <windows.h>

#include <string>

namespace win32test {

// While one lives, HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER of this process
// are two empty keys of its own (RegOverridePredefKey), so a test sees no
// codec registrations or settings of the installation and leaves none; the
// keys are removed at the end.
class PrivateRegistry {
public:
    PrivateRegistry()
    {
        static int counter = 0;
        path_ = L"Software\\Klippvy-test\\" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                std::to_wstring(++counter);
        ::RegCreateKeyExW(HKEY_CURRENT_USER, (path_ + L"\\LocalMachine").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                          nullptr, &machine_, nullptr);
        ::RegCreateKeyExW(HKEY_CURRENT_USER, (path_ + L"\\CurrentUser").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                          nullptr, &user_, nullptr);
        ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine_);
        ::RegOverridePredefKey(HKEY_CURRENT_USER, user_);
    }
    ~PrivateRegistry()
    {
        ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        ::RegCloseKey(machine_);
        ::RegCloseKey(user_);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
        ::RegDeleteKeyW(HKEY_CURRENT_USER, path_.c_str());
    }
    PrivateRegistry(const PrivateRegistry&) = delete;
    PrivateRegistry& operator=(const PrivateRegistry&) = delete;

private:
    std::wstring path_;
    HKEY machine_ = nullptr;
    HKEY user_ = nullptr;
};

} // namespace win32test

namespace win32test {

// Removes the program's settings key, and its user copy.
inline void removeSettingsKeys()
{
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        ::RegDeleteTreeW(root, L"Software\\Kanalgrus\\Klippvu");
        ::RegDeleteKeyW(root, L"Software\\Kanalgrus\\Klippvu");
    }
}

} // namespace win32test
