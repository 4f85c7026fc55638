// The registry accessor over Wine's registry files and the program's own
// (see wine_registry.h for how the two are combined).
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string_view>

#include "platform/error.h"
#include "platform/posix/system_error.h"
#include "platform/posix/wine_registry.h"
#include "platform/posix/wine_registry_file.h"
#include "platform/registry.h"

namespace platform {
namespace {

using posix::RegistryFile;
using posix::RegistryValue;
using FilePtr = std::shared_ptr<const RegistryFile>;

// A parsed file takes up to about 30 times its size (a key per short line),
// so the limits keep a hostile file from taking gigabytes. The program's own
// file holds a few values; a real prefix's largest file is tens of
// megabytes.
constexpr off_t kMaxOwnFileSize = 16 * 1024 * 1024;
constexpr off_t kMaxPrefixFileSize = 64 * 1024 * 1024;

using posix::fail;

std::string homeDirectory()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    std::string buf(16384, '\0');
    passwd pw {};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr && found->pw_dir)
        return found->pw_dir;
    return "/";
}

std::string prefixDirectory()
{
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix != nullptr && *prefix != '\0')
        return prefix;
    return homeDirectory() + "/.wine";
}

std::string ownDirectory()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string base = (config != nullptr && config[0] == '/') ? std::string(config) : homeDirectory() + "/.config";
    return base + "/klippvy";
}

const char* fileName(RootKey root)
{
    return root == RootKey::LocalMachine ? "system.reg" : "user.reg";
}

std::string directoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// ---- The cache of parsed files -------------------------------------------

struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime {};
    bool operator==(const Identity& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

Identity identityOf(const struct stat& st)
{
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

struct CachedFile {
    Identity id;
    FilePtr file;
    std::string error;  // the parse error when the file could not be parsed
};

std::mutex cacheMutex;
std::map<std::string, CachedFile>& cache()
{
    static std::map<std::string, CachedFile> files;
    return files;
}

const FilePtr& emptyFile()
{
    static const FilePtr empty = std::make_shared<const RegistryFile>();
    return empty;
}

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// The whole file, nullopt when it does not exist.
std::optional<std::string> readWholeFile(const std::string& path, Identity* id, off_t maxSize)
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        fail("Kan inte läsa registerfilen", path, errno);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        fail("Kan inte läsa registerfilen", path, errno);
    if (S_ISDIR(st.st_mode))
        fail("Kan inte läsa registerfilen", path, EISDIR);
    if (!S_ISREG(st.st_mode))
        throw Error("Kan inte läsa registerfilen \"" + path + "\": det är ingen vanlig fil");
    const std::string tooLarge = "Kan inte läsa registerfilen \"" + path + "\": filen är större än " +
                                 std::to_string(maxSize / (1024 * 1024)) + " MB";
    if (st.st_size > maxSize)
        throw Error(tooLarge);
    std::string content(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    for (;;) {
        if (done == content.size()) {
            if (content.size() >= static_cast<std::size_t>(maxSize))
                throw Error(tooLarge);
            content.resize(done + 4096);
        }
        const ssize_t n = ::read(fd.get(), content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("Kan inte läsa registerfilen", path, errno);
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    content.resize(done);
    if (id != nullptr)
        *id = identityOf(st);
    return content;
}

FilePtr load(const std::string& path, RegistryFile::Parsing parsing = RegistryFile::Parsing::Strict)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return emptyFile();
        fail("Kan inte läsa registerfilen", path, errno);
    }
    std::lock_guard<std::mutex> lock(cacheMutex);
    if (const auto it = cache().find(path); it != cache().end() && it->second.id == identityOf(st)) {
        if (!it->second.error.empty())
            throw Error(it->second.error);
        return it->second.file;
    }
    Identity id;
    const off_t maxSize = parsing == RegistryFile::Parsing::Strict ? kMaxOwnFileSize : kMaxPrefixFileSize;
    std::optional<std::string> content = readWholeFile(path, &id, maxSize);
    if (!content)
        return emptyFile();
    try {
        auto file = std::make_shared<const RegistryFile>(RegistryFile::parse(std::move(*content), path, parsing));
        cache()[path] = CachedFile{id, file, {}};
        return file;
    } catch (const Error& e) {
        cache()[path] = CachedFile{id, nullptr, e.what()};
        throw;
    }
}

// Warnings already given, so that each is given once.
std::set<std::string>& warned()
{
    static std::set<std::string> given;
    return given;
}

std::function<void(const std::string&)>& warningHandler()
{
    static std::function<void(const std::string&)> handler;
    return handler;
}

void warnOnce(const std::string& text)
{
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        if (!warned().insert(text).second)
            return;
    }
    if (warningHandler())
        warningHandler()(text);
    else
        std::fprintf(stderr, "klippvy: %s\n", text.c_str());
}

// The Wine installation's file, read as Wine reads it: what cannot be read is
// passed over with a warning on standard error, and a file that cannot be
// read at all holds no keys that could be opened.
FilePtr loadPrefix(const std::string& path)
{
    try {
        FilePtr file = load(path, RegistryFile::Parsing::Tolerant);
        if (const std::size_t n = file->skippedLines(); n > 0)
            warnOnce(file->problem() + (n == 1 ? std::string(" (raden hoppas över)")
                                               : " (" + std::to_string(n) + " rader hoppas över)"));
        return file;
    } catch (const Error& e) {
        warnOnce(std::string(e.what()) + " (filen hoppas över)");
        return emptyFile();
    }
}

// ---- Writing the own file ------------------------------------------------

void makeDirectories(const std::string& dir)
{
    std::string sofar;
    std::size_t start = 0;
    while (start < dir.size()) {
        std::size_t cut = dir.find('/', start + 1);
        if (cut == std::string::npos)
            cut = dir.size();
        sofar = dir.substr(0, cut);
        start = cut;
        if (::mkdir(sofar.c_str(), 0700) != 0 && errno != EEXIST)
            fail("Kan inte skapa mappen", sofar, errno);
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0)
        fail("Kan inte skapa mappen", dir, errno);
    if (!S_ISDIR(st.st_mode))
        fail("Kan inte skapa mappen", dir, ENOTDIR);
}

void writeAll(int fd, const std::string& text, const std::string& path)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("Kan inte skriva registerfilen", path, errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

// Where a write of the file goes (a symbolic link's target) and the mode it
// keeps.
std::string replacementTarget(const std::string& path, mode_t& mode)
{
    std::string target = path;
    struct stat st {};
    mode = 0600;
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            char real[PATH_MAX];
            if (::realpath(path.c_str(), real) != nullptr)
                target = real;
        }
        if (::stat(target.c_str(), &st) == 0)
            mode = st.st_mode & 07777;
    }
    return target;
}

// Temporary files are named "." + the file's name + "." + six characters,
// beside the file.
std::string temporaryPrefix(const std::string& target)
{
    std::string prefix(1, '.');
    prefix.append(target, target.rfind('/') + 1);
    prefix.push_back('.');
    return prefix;
}
constexpr std::size_t kTemporarySuffix = 6;

// Temporary files that a writer killed between naming its file and the
// rename left behind. Only called under the file's lock, when no other
// writer of the file is at work.
void removeStaleTemporaries(const std::string& path)
{
    mode_t mode = 0;
    const std::string target = replacementTarget(path, mode);
    const std::string prefix = temporaryPrefix(target);
    DIR* dir = ::opendir(directoryOf(target).c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() == prefix.size() + kTemporarySuffix && name.starts_with(prefix))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Writes the text to the new file and syncs it; its identity as written.
Identity writeSynced(int fd, mode_t mode, const std::string& text, const std::string& path)
{
    ::fchmod(fd, mode);
    writeAll(fd, text, path);
    if (::fsync(fd) != 0)
        fail("Kan inte skriva registerfilen", path, errno);
    struct stat written {};
    if (::fstat(fd, &written) != 0)
        fail("Kan inte skriva registerfilen", path, errno);
    return identityOf(written);
}

// Gives the complete unnamed file a temporary name beside the target, for
// the rename that follows at once; empty when it cannot be named (no /proc).
// There is no way to rename an unnamed file over another: a writer killed
// between the two leaves this name, which the next writer removes.
std::string nameTemporary(int fd, const std::string& dir, const std::string& prefix)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::minstd_rand random(static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(::time(nullptr)));
    const std::string source = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = dir + "/" + prefix;
        for (std::size_t i = 0; i < kTemporarySuffix; ++i)
            temp.push_back(letters[random() % (sizeof letters - 1)]);
        if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return temp;
        if (errno != EEXIST)
            break;
    }
    return {};
}

// Renames the complete temporary file over the target and syncs the
// directory; the temporary file is removed when that fails.
void renameOver(const std::string& temp, const std::string& target, const std::string& dir, const std::string& path)
{
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        fail("Kan inte skriva registerfilen", path, err);
    }
    Descriptor dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() >= 0)
        ::fsync(dirFd.get());
}

// Replaces the file by the text: a temporary file beside it, synced, then
// renamed over it. The temporary file has no name until it is complete
// where the system allows it, so a writer killed while it writes leaves
// nothing behind.
Identity replaceFile(const std::string& path, const std::string& text)
{
    mode_t mode = 0600;
    const std::string target = replacementTarget(path, mode);
    const std::string dir = directoryOf(target);
    const std::string prefix = temporaryPrefix(target);

    if (const int unnamed = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); unnamed >= 0) {
        Descriptor fd(unnamed);
        const Identity id = writeSynced(fd.get(), mode, text, path);
        const std::string temp = nameTemporary(fd.get(), dir, prefix);
        if (!temp.empty()) {
            renameOver(temp, target, dir, path);
            return id;
        }
    }

    std::string temp = dir + "/" + prefix + std::string(kTemporarySuffix, 'X');
    Descriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0)
        fail("Kan inte skriva registerfilen", path, errno);
    Identity id;
    try {
        id = writeSynced(fd.get(), mode, text, path);
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    renameOver(temp, target, dir, path);
    return id;
}

void unpinAll();

// Changes the own file under its lock: the file as it is now on disk, the
// change applied, the result written when it differs.
void changeOwnFile(const std::string& path, const std::function<std::string(const RegistryFile&)>& change)
{
    unpinAll();
    makeDirectories(directoryOf(path));
    const std::string lockPath = path + ".lock";
    Descriptor lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600));
    if (lock.get() < 0)
        fail("Kan inte låsa registerfilen", path, errno);
    while (::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            fail("Kan inte låsa registerfilen", path, errno);
    }
    removeStaleTemporaries(path);
    std::optional<std::string> content = readWholeFile(path, nullptr, kMaxOwnFileSize);
    const RegistryFile current = RegistryFile::parse(content ? std::move(*content) : std::string(), path);
    std::string text = change(current);
    if (content && text == current.content())
        return;
    const Identity id = replaceFile(path, text);
    auto file = std::make_shared<const RegistryFile>(RegistryFile::parse(std::move(text), path));
    std::lock_guard<std::mutex> guard(cacheMutex);
    cache()[path] = CachedFile{id, std::move(file), {}};
}

// ---- The two layers of one root ------------------------------------------

struct Layers {
    FilePtr own;
    FilePtr prefix;
};

// The layers pinned by the RegistrySnapshot scopes of this thread.
struct Pinned {
    int depth = 0;
    std::optional<Layers> layers[2];
};
thread_local Pinned pinned;

std::optional<Layers>& pinnedLayers(RootKey root)
{
    return pinned.layers[root == RootKey::LocalMachine ? 0 : 1];
}

void unpinAll()
{
    for (auto& l : pinned.layers)
        l.reset();
}

Layers loadLayers(RootKey root)
{
    if (pinned.depth > 0 && pinnedLayers(root))
        return *pinnedLayers(root);
    Layers l;
    l.own = load(posix::ownRegistryFile(root));
    l.prefix = loadPrefix(posix::prefixRegistryFile(root));
    if (pinned.depth > 0)
        pinnedLayers(root) = l;
    return l;
}

bool keyExists(const Layers& l, const std::string& path)
{
    return l.own->find(path) >= 0 || l.prefix->find(path) >= 0;
}

const RegistryValue* findValue(const Layers& l, const std::string& path, const std::string& name)
{
    if (const RegistryValue* v = l.own->findValue(l.own->find(path), name))
        return v;
    return l.prefix->findValue(l.prefix->find(path), name);
}

bool writable(const std::string& path)
{
    return ::access(path.c_str(), W_OK) == 0;
}

std::string rootName(RootKey root)
{
    return root == RootKey::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

} // namespace

RegistrySnapshot::RegistrySnapshot()
{
    ++pinned.depth;
}

RegistrySnapshot::~RegistrySnapshot()
{
    if (--pinned.depth == 0)
        unpinAll();
}

namespace posix {

void forgetCachedRegistry()
{
    std::lock_guard<std::mutex> lock(cacheMutex);
    cache().clear();
    warned().clear();
}

void setRegistryWarningHandlerForTesting(std::function<void(const std::string&)> handler)
{
    warningHandler() = std::move(handler);
}

std::string prefixRegistryFile(RootKey root)
{
    return prefixDirectory() + "/" + fileName(root);
}

std::string ownRegistryFile(RootKey root)
{
    return ownDirectory() + "/" + fileName(root);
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
    std::string keyText() const { return path.empty() ? rootName(root) : rootName(root) + "\\" + path; }
    std::string valueText(const std::string& name) const
    {
        return "Värdet \"" + name + "\" i registernyckeln \"" + keyText() + "\"";
    }
};

Registry::Registry(RootKey root) : impl_(std::make_unique<Impl>())
{
    impl_->root = root;
}

Registry::~Registry() = default;

bool Registry::openKeyReadOnly(const std::string& path)
{
    const Layers l = loadLayers(impl_->root);
    const std::string resolved = l.prefix->resolve(impl_->target(path));
    if (!keyExists(l, resolved))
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
        const Layers l = loadLayers(impl_->root);
        resolved = l.prefix->resolve(impl_->target(path));
        const bool exists = keyExists(l, resolved);
        if (resolved.empty() || (!exists && !create))
            return false;
        makeDirectories(directoryOf(ownPath));
        if (!writable(directoryOf(ownPath)) || (::access(ownPath.c_str(), F_OK) == 0 && !writable(ownPath)))
            return false;
        if (!exists)
            changeOwnFile(ownPath, [&](const RegistryFile& f) { return f.withKey(resolved); });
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
    const Layers l = loadLayers(impl_->root);
    const std::string resolved = l.prefix->resolve(impl_->target(path));
    if (l.own->find(resolved) >= 0) {
        const std::string own = posix::ownRegistryFile(impl_->root);
        return writable(own) && writable(directoryOf(own));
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
    const Layers l = loadLayers(impl_->root);
    return findValue(l, impl_->path, name) != nullptr;
}

std::int32_t Registry::readInteger(const std::string& name) const
{
    const Layers l = loadLayers(impl_->root);
    const RegistryValue* v = findValue(l, impl_->path, name);
    if (v == nullptr)
        throw Error(impl_->valueText(name) + " finns inte");
    if (v->type != posix::kRegDword || v->text)
        throw Error(impl_->valueText(name) + " är av typen " + posix::registryTypeName(v->type) +
                    ", inte ett heltal (REG_DWORD)");
    if (v->data.size() != 4)
        throw Error(impl_->valueText(name) + " har " + std::to_string(v->data.size()) +
                    " byte, ett heltal (REG_DWORD) har 4");
    std::uint32_t n = 0;
    for (int k = 3; k >= 0; --k)
        n = (n << 8) | static_cast<unsigned char>(v->data[static_cast<std::size_t>(k)]);
    return static_cast<std::int32_t>(n);
}

std::string Registry::readString(const std::string& name) const
{
    const Layers l = loadLayers(impl_->root);
    const RegistryValue* v = findValue(l, impl_->path, name);
    if (v == nullptr)
        return {};
    if (v->type == posix::kRegSz || v->type == posix::kRegExpandSz) {
        std::string text = v->text ? v->data : posix::utf16leToUtf8(v->data);
        if (const auto zero = text.find('\0'); zero != std::string::npos)
            text.resize(zero);
        return text;
    }
    // Empty data of any type reads as the empty text; a quoted form always
    // has data (at least its terminator).
    if (!v->text && v->data.empty())
        return {};
    throw Error(impl_->valueText(name) + " är av typen " + posix::registryTypeName(v->type) +
                ", inte en sträng (REG_SZ eller REG_EXPAND_SZ)");
}

namespace {

void writeValue(const Registry::Impl& impl, const RegistryValue& value)
{
    if (!impl.open || !impl.writable || impl.path.empty())
        throw Error(impl.valueText(value.name) + " kan inte skrivas: nyckeln är inte öppnad för skrivning");
    changeOwnFile(posix::ownRegistryFile(impl.root),
                  [&](const RegistryFile& f) { return f.withValue(impl.path, value); });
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
    const Layers l = loadLayers(impl_->root);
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
