// The registry accessor over Wine's registry files and the program's own
// (see wine_registry.h for how the two are combined).
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/base/error.h"
#include "platform/system/posix/atomic_file_writer.h"
#include "platform/system/posix/own_registry_file.h"
#include "platform/system/posix/registry_layers.h"
#include "platform/system/posix/wine_prefix.h"
#include "platform/system/posix/wine_registry.h"
#include "platform/system/posix/wine_registry_file.h"
#include "platform/system/registry.h"
#include "platform/base/registry_texts.h"
#include "platform/base/utf16.h"

namespace platform {
namespace {

using posix::RegistryFile;
using posix::RegistryValue;

const char* fileName(RootKey root)
{
    return root == RootKey::LocalMachine ? "system.reg" : "user.reg";
}

bool writable(const std::string& path)
{
    return ::access(path.c_str(), W_OK) == 0;
}

using FileChange = std::function<std::string(const RegistryFile&)>;

// The writes gathered by this thread's RegistryWriteBatch scopes, in order,
// made by the outermost scope and gone with it. Plain thread-local values:
// one with a destructor registers it on the thread's first use, and without
// memory for that the C library ends the process.
struct PendingChange {
    std::string file;
    FileChange change;
};
struct Batch {
    std::vector<PendingChange> changes;
};
thread_local int batchDepth = 0;
thread_local Batch* batch = nullptr;

// Changes the own file, or gathers the change in the batch; this thread's
// snapshots end, so the change is read back.
void changeOwnFile(const std::string& path, FileChange change)
{
    if (batch != nullptr) {
        batch->changes.push_back({path, std::move(change)});
        return;
    }
    posix::unpinLayers();
    posix::changeOwnRegistryFile(path, change);
}

// The changes to one file applied one after the other.
std::string applyAll(const RegistryFile& file, const std::string& path, const std::vector<const FileChange*>& changes)
{
    std::optional<RegistryFile> next;
    const RegistryFile* current = &file;
    std::string text = file.content();
    for (const FileChange* change : changes) {
        text = (*change)(*current);
        next = RegistryFile::parse(text, path);
        current = &*next;
    }
    return text;
}

} // namespace

RegistryWriteBatch::RegistryWriteBatch()
{
    if (batchDepth == 0)
        batch = new Batch;
    ++batchDepth;
}

RegistryWriteBatch::~RegistryWriteBatch()
{
    if (--batchDepth == 0) {
        delete batch;
        batch = nullptr;
    }
}

void RegistryWriteBatch::commit()
{
    if (batchDepth != 1)
        return;   // the outermost batch stores what the inner ones gathered
    const std::vector<PendingChange> changes = std::move(batch->changes);
    batch->changes.clear();
    std::vector<std::string> files;
    for (const PendingChange& c : changes)
        if (std::find(files.begin(), files.end(), c.file) == files.end())
            files.push_back(c.file);
    posix::unpinLayers();
    for (const std::string& file : files) {
        std::vector<const FileChange*> ofFile;
        for (const PendingChange& c : changes)
            if (c.file == file)
                ofFile.push_back(&c.change);
        posix::changeOwnRegistryFile(file, [&](const RegistryFile& f) { return applyAll(f, file, ofFile); });
    }
}

namespace posix {

std::string prefixRegistryFile(RootKey root)
{
    return winePrefixDirectory() + "/" + fileName(root);
}

std::string ownRegistryFile(RootKey root)
{
    return settingsDirectory() + "/" + fileName(root);
}

} // namespace posix

struct Registry::Impl {
    RootKey root;
    bool open = false;
    bool writable = false;
    std::string path;  // relative to the root, links followed; "" is the root

    // An absolute path, or one relative to the open key.
    std::string target(const std::string& p) const
    {
        if (!p.empty() && p[0] == '\\')
            return posix::normalizeRegistryPath(p);
        return posix::normalizeRegistryPath(path + "\\" + p);
    }
    std::string keyText() const { return registryKeyText(root, path); }
    std::string valueText(const std::string& name) const { return registryValueText(root, path, name); }
};

Registry::Registry(RootKey root) : impl_(std::make_unique<Impl>())
{
    impl_->root = root;
}

Registry::~Registry() = default;

bool Registry::openKeyReadOnly(const std::string& path)
{
    const posix::RegistryLayers l = posix::loadLayers(impl_->root);
    const std::string resolved = l.prefix->resolve(impl_->target(path));
    if (!l.keyExists(resolved))
        return false;
    impl_->open = true;
    impl_->writable = false;
    impl_->path = resolved;
    return true;
}

bool Registry::openKey(const std::string& path, bool create)
{
    const std::string ownPath = posix::ownRegistryFile(impl_->root);
    std::string resolved;
    // Any failure here means the key cannot be written: the answer is false,
    // and a file that could not be parsed is left as it is.
    try {
        const posix::RegistryLayers l = posix::loadLayers(impl_->root);
        resolved = l.prefix->resolve(impl_->target(path));
        const bool exists = l.keyExists(resolved);
        if (resolved.empty() || (!exists && !create))
            return false;
        posix::makeDirectories(posix::directoryOf(ownPath));
        if (!writable(posix::directoryOf(ownPath)) || (::access(ownPath.c_str(), F_OK) == 0 && !writable(ownPath)))
            return false;
        if (!exists)
            changeOwnFile(ownPath, [resolved](const RegistryFile& f) { return f.withKey(resolved); });
    } catch (const Error&) {
        return false;
    }
    impl_->open = true;
    impl_->writable = true;
    impl_->path = resolved;
    return true;
}

// True when the key exists and a write to it can succeed: its own file is
// writable when the own file has the key; for a key only the Wine prefix has,
// the prefix's registry file must be writable by the user (the prefix is
// never written, but that is whose Windows installation it is).
bool Registry::keyHasFullAccess(const std::string& path) const
{
    const posix::RegistryLayers l = posix::loadLayers(impl_->root);
    const std::string resolved = l.prefix->resolve(impl_->target(path));
    if (l.own->find(resolved) >= 0) {
        const std::string own = posix::ownRegistryFile(impl_->root);
        return writable(own) && writable(posix::directoryOf(own));
    }
    if (l.prefix->find(resolved) >= 0)
        return writable(posix::prefixRegistryFile(impl_->root));
    return false;
}

void Registry::closeKey()
{
    impl_->open = false;
    impl_->writable = false;
    impl_->path.clear();
}

bool Registry::valueExists(const std::string& name) const
{
    const posix::RegistryLayers l = posix::loadLayers(impl_->root);
    return l.findValue(impl_->path, name) != nullptr;
}

std::int32_t Registry::readInteger(const std::string& name) const
{
    const posix::RegistryLayers l = posix::loadLayers(impl_->root);
    const RegistryValue* v = l.findValue(impl_->path, name);
    if (v == nullptr)
        failValueMissing(impl_->valueText(name));
    if (v->type != posix::kRegDword || v->text)
        failNotInteger(impl_->valueText(name), v->type);
    if (v->data.size() != 4)
        failIntegerSize(impl_->valueText(name), v->data.size());
    std::uint32_t n = 0;
    for (int k = 3; k >= 0; --k)
        n = (n << 8) | static_cast<unsigned char>(v->data[static_cast<std::size_t>(k)]);
    return static_cast<std::int32_t>(n);
}

std::string Registry::readString(const std::string& name) const
{
    const posix::RegistryLayers l = posix::loadLayers(impl_->root);
    const RegistryValue* v = l.findValue(impl_->path, name);
    if (v == nullptr)
        return {};
    if (v->type == posix::kRegSz || v->type == posix::kRegExpandSz) {
        std::string text = v->text ? v->data : fromUtf16(v->data, ByteOrder::LittleEndian, LoneSurrogates::KeepEscapedBytes);
        if (const auto zero = text.find('\0'); zero != std::string::npos)
            text.resize(zero);
        return text;
    }
    // Empty data of any type reads as the empty text; a quoted form always
    // has data (at least its terminator).
    if (!v->text && v->data.empty())
        return {};
    failNotString(impl_->valueText(name), v->type);
}

namespace {

void writeValue(const Registry::Impl& impl, const RegistryValue& value)
{
    if (!impl.open || !impl.writable || impl.path.empty())
        failKeyNotWritable(impl.valueText(value.name));
    changeOwnFile(posix::ownRegistryFile(impl.root),
                  [path = impl.path, value](const RegistryFile& f) { return f.withValue(path, value); });
}

} // namespace

void Registry::writeInteger(const std::string& name, std::int32_t value)
{
    RegistryValue v;
    v.name = name;
    v.type = posix::kRegDword;
    const auto n = static_cast<std::uint32_t>(value);
    for (int k = 0; k < 4; ++k)
        v.data.push_back(static_cast<char>((n >> (8 * k)) & 0xFF));
    writeValue(*impl_, v);
}

void Registry::writeString(const std::string& name, const std::string& value)
{
    RegistryValue v;
    v.name = name;
    v.type = posix::kRegSz;
    v.text = true;
    v.data = value;
    writeValue(*impl_, v);
}

std::vector<std::string> Registry::keyNames() const
{
    const posix::RegistryLayers l = posix::loadLayers(impl_->root);
    std::vector<std::string> names;
    const std::string& path = impl_->path;
    if (const std::int32_t k = l.prefix->find(path); k >= 0)
        for (const std::int32_t child : l.prefix->key(k).children)
            names.push_back(l.prefix->key(child).name);
    if (const std::int32_t k = l.own->find(path); k >= 0)
        for (const std::int32_t child : l.own->key(k).children) {
            const std::string& name = l.own->key(child).name;
            if (l.prefix->find(path.empty() ? name : path + "\\" + name) < 0)
                names.push_back(name);
        }
    // Wine keeps a key's subkeys sorted by their names in lower case, and
    // lists them so.
    std::vector<std::pair<std::string, std::string>> sorted;
    sorted.reserve(names.size());
    for (std::string& name : names)
        sorted.emplace_back(posix::foldRegistryName(name), std::move(name));
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    names.clear();
    for (auto& [folded, name] : sorted)
        names.push_back(std::move(name));
    return names;
}

} // namespace platform
