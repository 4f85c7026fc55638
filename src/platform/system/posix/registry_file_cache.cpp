/*
 * Reads registry files and keeps the parsed result for each path, parsing again when the file's
 * identity or the wanted subtrees differ from what is kept. An own file is parsed strictly, and
 * one that is broken raises an error carrying its identity. A prefix file is parsed tolerantly,
 * and a failure becomes a warning and an empty file. One mutex guards both the cache and the set
 * of texts already reported; load holds it while parsing, so warnings are given after load has
 * returned. A writer can put its result straight into the cache.
 */
#include "platform/system/posix/registry_file_cache.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "platform/base/error.h"
#include "platform/system/posix/registry_layers.h"
#include "platform/system/posix/system_calls.h"
#include "platform/base/posix/system_error.h"
#include "platform/system/posix/wine_registry.h"
#include "platform/system/registry.h"
#include "platform/base/utf8.h"

namespace platform::posix {
namespace {

// Holds either a file or an error, never both. Failures are kept too, so a broken file is not
// parsed again until it changes.
struct CachedFile {
    FileIdentity id;
    RegistryFilePtr file;
    std::string error;  // the parse error when the file could not be parsed
    std::optional<std::vector<std::string>> subtrees;   // what was kept, when not all
};

std::string tooLargeText(const std::string& path, off_t maxSize)
{
    return "Kan inte läsa registerfilen \"" + path + "\": filen är större än " +
           std::to_string(maxSize / (1024 * 1024)) + " MB";
}

// Pieces small enough to stay in the processor's cache while they are
// parsed, read in blocks appended to the text not yet parsed.
constexpr std::size_t kPiece = 32 * 1024;
constexpr std::size_t kReadBlock = 16 * 1024;

// The tolerant parse of the file read in pieces, keeping the subtrees.
RegistryFile parseInPieces(const std::string& path, off_t maxSize, const std::vector<std::string>& subtrees,
                           FileIdentity& id)
{
    // Without O_NONBLOCK, opening a FIFO would wait for a writer; this way the open returns and
    // the type check below turns it away.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        fail("Kan inte läsa registerfilen", path, errno);
    struct stat st {};
    // Asked of the descriptor, so the identity is that of the file being read even if the path is
    // replaced meanwhile.
    if (::fstat(fd.get(), &st) != 0)
        fail("Kan inte läsa registerfilen", path, errno);
    if (!S_ISREG(st.st_mode))
        throw Error("Kan inte läsa registerfilen \"" + path + "\": det är ingen vanlig fil");
    id = identityOf(st);
    // Both strings of the pieces keep room for a piece and the reads beyond
    // it, so that they are allocated once.
    std::string buffer;
    buffer.reserve(kPiece + 2 * kReadBlock);
    std::size_t total = 0;
    bool atEnd = false;
    const auto readMore = [&] {
        const std::size_t at = buffer.size();
        buffer.resize(at + kReadBlock);
        ssize_t n = 0;
        do
            n = ::read(fd.get(), buffer.data() + at, kReadBlock);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            fail("Kan inte läsa registerfilen", path, errno);
        buffer.resize(at + static_cast<std::size_t>(n));
        atEnd = n == 0;
        total += static_cast<std::size_t>(n);
        // Counted while reading, which also catches a file that grows meanwhile.
        if (total > static_cast<std::size_t>(maxSize))
            throw Error(tooLargeText(path, maxSize));
    };
    // Pieces end before a line that begins a key, never inside a value.
    const auto next = [&](std::string& piece) {
        // A block longer than a piece makes the buffer grow until a cut is found. At the end of
        // the file the rest is the last piece, and the call after that gives an empty one, which
        // returns false.
        while (!atEnd && (buffer.size() < kPiece || RegistryFile::lastPieceEnd(buffer) == std::string::npos))
            readMore();
        const std::size_t cut = atEnd ? std::string::npos : RegistryFile::lastPieceEnd(buffer);
        if (cut == std::string::npos) {
            piece.swap(buffer);
            buffer.clear();
        } else {
            // The text after the cut stays for the next piece.
            piece.reserve(buffer.capacity());
            // Only the tail is copied: with 40000 bytes and a cut at 30000, piece takes the last
            // 10000, the swap makes them the new buffer, and the old text is shortened to 30000 in
            // place.
            piece.assign(buffer, cut);
            piece.swap(buffer);
            piece.resize(cut);
        }
        return !piece.empty();
    };
    return RegistryFile::parseSubtrees(next, path, subtrees);
}

// The subtrees of the file: the paths as given and where its links lead
// them, found by a first reading that keeps the links.
RegistryFile parseSubtreesFollowingLinks(const std::string& path, off_t maxSize,
                                         const std::vector<std::string>& subtrees, FileIdentity& id)
{
    RegistryFile first = parseInPieces(path, maxSize, subtrees, id);
    std::vector<std::string> withTargets = subtrees;
    for (const std::string& subtree : subtrees) {
        const std::string target = first.resolve(subtree);
        // Compared in folded form, so a mere difference in case or in how the path is written does
        // not count as a link.
        if (foldRegistryName(target) != foldRegistryName(normalizeRegistryPath(subtree)))
            withTargets.push_back(target);
    }
    if (withTargets.size() == subtrees.size())
        return first;
    // The second reading sets id again, so it belongs to the text that is returned.
    return parseInPieces(path, maxSize, withTargets, id);
}


[[noreturn]] void throwBroken(const std::string& message, const FileIdentity& id)
{
    // The identity goes with the error, so a caller can check that the file is still the one found
    // broken before moving it.
    throw BrokenRegistryFile(message, id);
}

// Guards cache() and warned(). It is not recursive: code holding it must not call warnOnce,
// noticeOnce or the functions here that remember or forget files.
std::mutex cacheMutex;
std::map<std::string, CachedFile>& cache()
{
    static std::map<std::string, CachedFile> files;
    return files;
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

std::function<void(const std::string&)>& noticeHandler()
{
    static std::function<void(const std::string&)> handler;
    return handler;
}

// The full text is the key, shared by warnings and notices, so a new problem in the same file is
// still reported. The lock ends before the handler runs, which lets the handler call back into
// this code.
void giveOnce(const std::string& text, const std::function<void(const std::string&)>& handler)
{
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        if (!warned().insert(text).second)
            return;
    }
    if (handler)
        handler(text);
    else
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, oneLine(text).c_str());
}

// A missing file gives the shared empty one and is not cached. Null subtrees mean the whole file.
RegistryFilePtr load(const std::string& path, RegistryFile::Parsing parsing,
                     const std::vector<std::string>* subtrees = nullptr)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return emptyRegistryFile();
        fail("Kan inte läsa registerfilen", path, errno);
    }
    const FileIdentity seen = identityOf(st);
    std::lock_guard<std::mutex> lock(cacheMutex);
    // Part of the match below: an entry holding some subtrees cannot answer for others or for the
    // whole file. There is one entry for each path, so the latest request replaces the earlier.
    const std::optional<std::vector<std::string>> kept =
        subtrees != nullptr ? std::optional<std::vector<std::string>>(*subtrees) : std::nullopt;
    if (const auto it = cache().find(path); it != cache().end() && it->second.id == seen && it->second.subtrees == kept) {
        if (!it->second.error.empty())
            throwBroken(it->second.error, seen);
        return it->second.file;
    }
    const off_t maxSize = parsing == RegistryFile::Parsing::Strict ? kMaxOwnFileSize : kMaxPrefixFileSize;
    // Records the failure under the identity from stat, as the file has not been opened yet, and
    // then throws; nothing after a call to it runs.
    const auto broken = [&](const std::string& why) {
        cache()[path] = CachedFile{seen, nullptr, why, kept};
        throwBroken(why, seen);
    };
    if (S_ISDIR(st.st_mode))
        broken("Kan inte läsa registerfilen \"" + path + "\": " + reason(EISDIR));
    if (!S_ISREG(st.st_mode))
        broken("Kan inte läsa registerfilen \"" + path + "\": det är ingen vanlig fil");
    if (st.st_size > maxSize)
        broken(tooLargeText(path, maxSize));
    FileIdentity id;
    if (kept) {
        auto file = std::make_shared<const RegistryFile>(parseSubtreesFollowingLinks(path, maxSize, *kept, id));
        // Stored with the identity of the file actually read, not the one seen by stat, in case it
        // was replaced between the two. An error while parsing the subtrees leaves the cache as it
        // was.
        cache()[path] = CachedFile{id, file, {}, kept};
        return file;
    }
    std::optional<std::string> content = readWholeFile(path, &id, maxSize);
    // The file was there at stat but gone at open, which counts as missing.
    if (!content)
        return emptyRegistryFile();
    try {
        auto file = std::make_shared<const RegistryFile>(RegistryFile::parse(std::move(*content), path, parsing));
        cache()[path] = CachedFile{id, file, {}, {}};
        return file;
    } catch (const Error& e) {
        cache()[path] = CachedFile{id, nullptr, e.what(), {}};
        throwBroken(e.what(), id);
    }
}

} // namespace

FileIdentity identityOf(const struct stat& st)
{
    // A file renamed into place normally shows by its inode, one edited in place by its size or
    // time.
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// Empty when there is no such file; every other failure raises. The id is set only on success.
std::optional<std::string> readWholeFile(const std::string& path, FileIdentity* id, off_t maxSize)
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
    const std::string tooLarge = tooLargeText(path, maxSize);
    if (st.st_size > maxSize)
        throw Error(tooLarge);
    std::string content(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    for (;;) {
        // Only a read that returns 0 shows the end, so a full buffer always gets more room. For a
        // file of 100 bytes the buffer grows to 4196, the next read gives 0, and the text is cut
        // back to 100.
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

const RegistryFilePtr& emptyRegistryFile()
{
    static const RegistryFilePtr empty = std::make_shared<const RegistryFile>();
    return empty;
}

RegistryFilePtr loadOwnRegistryFile(const std::string& path)
{
    return load(path, RegistryFile::Parsing::Strict);
}

RegistryFilePtr loadPrefixRegistryFile(const std::string& path, const std::vector<std::string>* subtrees)
{
    try {
        RegistryFilePtr file = load(path, RegistryFile::Parsing::Tolerant, subtrees);
        // Asked at each load, also when the file came from the cache; warnOnce drops the repeats.
        if (const std::size_t n = file->skippedLines(); n > 0)
            warnOnce(file->problem() + (n == 1 ? std::string(" (raden hoppas över)")
                                               : " (" + std::to_string(n) + " rader hoppas över)"));
        return file;
    } catch (const Error& e) {
        warnOnce(std::string(e.what()) + " (filen hoppas över)");
        return emptyRegistryFile();
    }
}

// The id must describe the file as it now is on disk, or the next load will not match it and will
// parse the file again. The entry stands for the whole file, not for subtrees.
void rememberWrittenFile(const std::string& path, const FileIdentity& id, RegistryFilePtr file)
{
    std::lock_guard<std::mutex> guard(cacheMutex);
    cache()[path] = CachedFile{id, std::move(file), {}, {}};
}

void warnOnce(const std::string& text)
{
    giveOnce(text, warningHandler());
}

void noticeOnce(const std::string& text)
{
    giveOnce(text, noticeHandler());
}

void forgetRegistryFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(cacheMutex);
    cache().erase(path);
}

void forgetCachedRegistry()
{
    forgetRegistryLimits();
    std::lock_guard<std::mutex> lock(cacheMutex);
    cache().clear();
    // Texts already given may now be given once more.
    warned().clear();
}

// An empty handler brings back the output to stderr.
void setRegistryWarningHandlerForTesting(std::function<void(const std::string&)> handler)
{
    warningHandler() = std::move(handler);
}

} // namespace platform::posix

void platform::setRegistryNoticeHandler(std::function<void(const std::string&)> handler)
{
    posix::noticeHandler() = std::move(handler);
}
