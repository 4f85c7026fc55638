// The registry accessor over the Windows registry.
//
// A standard user may not write HKEY_LOCAL_MACHINE, and a program that asks
// to run as the invoker gets no registry virtualisation, so settings under
// HKEY_LOCAL_MACHINE\Software would be lost on every close. Keys there thus
// have a per-user copy at the same path under HKEY_CURRENT_USER:
// - a key that cannot be opened for writing because access is denied is
//   opened (created) at that path under HKEY_CURRENT_USER instead;
// - once the user's copy exists it is the key read and written, so the
//   values last stored are the ones read back.
// Keys outside \Software (the codec registrations) are never redirected.
#include <windows.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/base/ascii_case.h"
#include "platform/base/error.h"
#include "platform/system/registry.h"
#include "platform/base/registry_texts.h"
#include "platform/system/win32/registry_testing.h"
#include "platform/base/win32/system_error.h"
#include "platform/base/win32/wide.h"

namespace platform {
namespace {

bool g_writeDenied[2] = {false, false};

HKEY rootHandle(RootKey root)
{
    return root == RootKey::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// A path without its leading, trailing and doubled separators.
std::string normalize(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == '\\' && (out.empty() || out.back() == '\\'))
            continue;
        out.push_back(c);
    }
    if (!out.empty() && out.back() == '\\')
        out.pop_back();
    return out;
}

bool hasUserCopy(RootKey root, const std::string& path)
{
    if (root != RootKey::LocalMachine)
        return false;
    return startsWithIgnoringAsciiCase(path, "software\\") || (path.size() == 8 && startsWithIgnoringAsciiCase(path, "software"));
}

bool isAscii(const std::string& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// What a snapshot remembers of the registry: the names of the subkeys of
// each key whose subkey was asked for, so that a walk that asks for many
// keys that do not exist (a codec catalogue's) opens only those that do.
// Each open is a round to the system; under Wine to its server.
struct SnapshotKeys {
    int depth = 1;
    bool written = false;  // a write ends the remembering
    // Key (root and path, A-Z folded) -> its subkeys' names folded alike;
    // no entry for a key whose names are not all ASCII, which the system's
    // folding may compare otherwise.
    std::map<std::pair<int, std::string>, std::set<std::string>> subkeys;
    std::set<std::pair<int, std::string>> unknown;
};
// A plain pointer, so that no thread-local object has a destructor.
thread_local SnapshotKeys* g_snapshot = nullptr;

// Whether the snapshot knows that the key does not exist.
bool knownMissing(RootKey root, const std::string& path)
{
    if (g_snapshot == nullptr || g_snapshot->written || !isAscii(path))
        return false;
    const std::size_t cut = path.rfind('\\');
    if (cut == std::string::npos)
        return false;
    const std::pair<int, std::string> parent{static_cast<int>(root), lowerAscii(path.substr(0, cut))};
    if (g_snapshot->unknown.count(parent) != 0)
        return false;
    auto found = g_snapshot->subkeys.find(parent);
    if (found == g_snapshot->subkeys.end()) {
        std::set<std::string> names;
        HKEY key = nullptr;
        if (::RegOpenKeyExW(rootHandle(root), win32::widen(path.substr(0, cut)).c_str(), 0, KEY_READ, &key) ==
            ERROR_SUCCESS) {
            std::vector<wchar_t> buffer(512);
            for (DWORD index = 0;; ++index) {
                DWORD length = static_cast<DWORD>(buffer.size());
                const LONG result =
                    ::RegEnumKeyExW(key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
                if (result == ERROR_NO_MORE_ITEMS)
                    break;
                const std::string name = win32::narrow(std::wstring_view(buffer.data(), length));
                if (result != ERROR_SUCCESS || !isAscii(name)) {
                    ::RegCloseKey(key);
                    g_snapshot->unknown.insert(parent);
                    return false;
                }
                names.insert(lowerAscii(name));
            }
            ::RegCloseKey(key);
        }
        // A parent that cannot be opened has no subkey that can.
        found = g_snapshot->subkeys.emplace(parent, std::move(names)).first;
    }
    return found->second.count(lowerAscii(path.substr(cut + 1))) == 0;
}

void forgetSnapshotKeys()
{
    if (g_snapshot != nullptr)
        g_snapshot->written = true;
}

LONG openHandle(RootKey root, const std::string& path, REGSAM access, HKEY& key)
{
    if ((access & KEY_SET_VALUE) != 0 && g_writeDenied[static_cast<int>(root)])
        return ERROR_ACCESS_DENIED;
    if ((access & KEY_SET_VALUE) == 0 && knownMissing(root, path))
        return ERROR_FILE_NOT_FOUND;
    return ::RegOpenKeyExW(rootHandle(root), win32::widen(path).c_str(), 0, access, &key);
}

LONG createHandle(RootKey root, const std::string& path, HKEY& key)
{
    forgetSnapshotKeys();
    if (g_writeDenied[static_cast<int>(root)])
        return ERROR_ACCESS_DENIED;
    return ::RegCreateKeyExW(rootHandle(root), win32::widen(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
}

} // namespace

namespace win32 {

void setWriteDeniedForTesting(RootKey root, bool denied)
{
    g_writeDenied[static_cast<int>(root)] = denied;
}

} // namespace win32

RegistrySnapshot::RegistrySnapshot()
{
    if (g_snapshot != nullptr)
        ++g_snapshot->depth;
    else
        g_snapshot = new SnapshotKeys;
}

RegistrySnapshot::~RegistrySnapshot()
{
    if (--g_snapshot->depth == 0) {
        delete g_snapshot;
        g_snapshot = nullptr;
    }
}

// The Windows registry stores each value as it is written, so a batch has
// nothing left to store; and there is no settings file to mend.
RegistryWriteBatch::RegistryWriteBatch() = default;
RegistryWriteBatch::~RegistryWriteBatch() = default;
void RegistryWriteBatch::commit() {}
void setRegistryNoticeHandler(std::function<void(const std::string&)>) {}
// The system's registry is read key by key; there is no file to keep part of.
void limitRegistryToSubtrees(RootKey, std::vector<std::string>) {}

struct Registry::Impl {
    RootKey root = RootKey::LocalMachine;
    RootKey openRoot = RootKey::LocalMachine;  // where the open key is
    HKEY key = nullptr;
    bool writable = false;
    std::string path;  // of the open key, without the leading separator

    ~Impl() { close(); }

    void close()
    {
        if (key != nullptr)
            ::RegCloseKey(key);
        key = nullptr;
        writable = false;
        path.clear();
    }

    // An absolute path, or one relative to the open key.
    std::string target(const std::string& p) const
    {
        if (!p.empty() && p[0] == '\\')
            return normalize(p);
        return normalize(path + "\\" + p);
    }

    void adopt(RootKey where, HKEY handle, const std::string& p, bool write)
    {
        close();
        openRoot = where;
        key = handle;
        path = p;
        writable = write;
    }

    HKEY handle() const { return key != nullptr ? key : rootHandle(root); }
    std::string keyText() const { return registryKeyText(openRoot, path); }
    std::string valueText(const std::string& name) const { return registryValueText(openRoot, path, name); }

    // The value's type and data; false when it does not exist.
    bool query(const std::string& name, DWORD& type, std::vector<BYTE>& data) const
    {
        const std::wstring wide = win32::widen(name);
        for (;;) {
            DWORD size = static_cast<DWORD>(data.size());
            const LONG result = ::RegQueryValueExW(handle(), wide.c_str(), nullptr, &type,
                                                   data.empty() ? nullptr : data.data(), &size);
            if (result == ERROR_FILE_NOT_FOUND)
                return false;
            if (result == ERROR_MORE_DATA || (result == ERROR_SUCCESS && data.empty() && size > 0)) {
                data.resize(size + sizeof(wchar_t));
                continue;
            }
            if (result != ERROR_SUCCESS)
                win32::fail("Kan inte läsa värdet \"" + name + "\" i registernyckeln", keyText(),
                            static_cast<DWORD>(result));
            data.resize(size);
            return true;
        }
    }
};

Registry::Registry(RootKey root) : impl_(std::make_unique<Impl>())
{
    impl_->root = root;
    impl_->openRoot = root;
}

Registry::~Registry() = default;

bool Registry::openKeyReadOnly(const std::string& path)
{
    const std::string target = impl_->target(path);
    HKEY key = nullptr;
    if (hasUserCopy(impl_->root, target) && openHandle(RootKey::CurrentUser, target, KEY_READ, key) == ERROR_SUCCESS) {
        impl_->adopt(RootKey::CurrentUser, key, target, false);
        return true;
    }
    if (openHandle(impl_->root, target, KEY_READ, key) != ERROR_SUCCESS)
        return false;
    impl_->adopt(impl_->root, key, target, false);
    return true;
}

bool Registry::openKey(const std::string& path, bool create)
{
    const std::string target = impl_->target(path);
    if (target.empty())
        return false;
    HKEY key = nullptr;
    const bool userCopy = hasUserCopy(impl_->root, target);
    if (userCopy && openHandle(RootKey::CurrentUser, target, KEY_READ | KEY_WRITE, key) == ERROR_SUCCESS) {
        impl_->adopt(RootKey::CurrentUser, key, target, true);
        return true;
    }
    LONG result = create ? createHandle(impl_->root, target, key)
                         : openHandle(impl_->root, target, KEY_READ | KEY_WRITE, key);
    if (result == ERROR_SUCCESS) {
        impl_->adopt(impl_->root, key, target, true);
        return true;
    }
    if (result != ERROR_ACCESS_DENIED || !userCopy)
        return false;
    // Denied: the user's copy, created where the key itself exists or may be.
    HKEY existing = nullptr;
    if (!create && openHandle(impl_->root, target, KEY_READ, existing) != ERROR_SUCCESS)
        return false;
    if (existing != nullptr)
        ::RegCloseKey(existing);
    if (createHandle(RootKey::CurrentUser, target, key) != ERROR_SUCCESS)
        return false;
    impl_->adopt(RootKey::CurrentUser, key, target, true);
    return true;
}

bool Registry::keyHasFullAccess(const std::string& path) const
{
    HKEY key = nullptr;
    if (openHandle(impl_->root, impl_->target(path), KEY_ALL_ACCESS, key) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

void Registry::closeKey()
{
    impl_->close();
}

bool Registry::valueExists(const std::string& name) const
{
    const LONG result = ::RegQueryValueExW(impl_->handle(), win32::widen(name).c_str(), nullptr, nullptr, nullptr,
                                           nullptr);
    return result == ERROR_SUCCESS || result == ERROR_MORE_DATA;
}

std::int32_t Registry::readInteger(const std::string& name) const
{
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!impl_->query(name, type, data))
        failValueMissing(impl_->valueText(name));
    if (type != REG_DWORD)
        failNotInteger(impl_->valueText(name), type);
    if (data.size() != 4)
        failIntegerSize(impl_->valueText(name), data.size());
    std::uint32_t n = 0;
    for (int k = 3; k >= 0; --k)
        n = (n << 8) | data[static_cast<std::size_t>(k)];
    return static_cast<std::int32_t>(n);
}

std::string Registry::readString(const std::string& name) const
{
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!impl_->query(name, type, data))
        return {};
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        std::wstring text(data.size() / sizeof(wchar_t), L'\0');
        std::copy(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(text.size() * sizeof(wchar_t)),
                  reinterpret_cast<BYTE*>(text.data()));
        if (const auto zero = text.find(L'\0'); zero != std::wstring::npos)
            text.resize(zero);
        return win32::narrow(text);
    }
    if (data.empty())
        return {};
    failNotString(impl_->valueText(name), type);
}

namespace {

void writeValue(const Registry::Impl& impl, const std::string& name, DWORD type, const void* data, DWORD size)
{
    forgetSnapshotKeys();
    if (impl.key == nullptr || !impl.writable)
        failKeyNotWritable(impl.valueText(name));
    const LONG result = ::RegSetValueExW(impl.key, win32::widen(name).c_str(), 0, type,
                                         static_cast<const BYTE*>(data), size);
    if (result != ERROR_SUCCESS)
        throw Error(impl.valueText(name) + " kan inte skrivas: " + win32::reason(static_cast<DWORD>(result)));
}

} // namespace

void Registry::writeInteger(const std::string& name, std::int32_t value)
{
    const auto n = static_cast<DWORD>(value);
    writeValue(*impl_, name, REG_DWORD, &n, sizeof n);
}

void Registry::writeString(const std::string& name, const std::string& value)
{
    const std::wstring wide = win32::widen(value);
    writeValue(*impl_, name, REG_SZ, wide.c_str(), static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
}

std::vector<std::string> Registry::keyNames() const
{
    std::vector<std::string> names;
    // A key's name has at most 255 characters.
    std::vector<wchar_t> buffer(512);
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(buffer.size());
        const LONG result = ::RegEnumKeyExW(impl_->handle(), index, buffer.data(), &length, nullptr, nullptr,
                                            nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS)
            win32::fail("Kan inte läsa undernycklarna till registernyckeln", impl_->keyText(),
                        static_cast<DWORD>(result));
        names.push_back(win32::narrow(std::wstring_view(buffer.data(), length)));
    }
    return names;
}

} // namespace platform
