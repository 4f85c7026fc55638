#pragma once
// Registry files read and parsed once, kept until the file on disk changes
// (identity, size or modification time) or the program writes it.
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/system/posix/wine_registry_file.h"

namespace platform::posix {

using RegistryFilePtr = std::shared_ptr<const RegistryFile>;

// A parsed file takes up to about 30 times its size (a key per short line),
// so the limits keep a hostile file from taking gigabytes. The program's own
// file holds a few values; a real prefix's largest file is tens of
// megabytes.
constexpr off_t kMaxOwnFileSize = 16 * 1024 * 1024;
constexpr off_t kMaxPrefixFileSize = 64 * 1024 * 1024;

struct FileIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime {};
    bool operator==(const FileIdentity& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};
FileIdentity identityOf(const struct stat& st);

// The whole file, nullopt when it does not exist; raises Error when it
// cannot be read, is no regular file or is larger than maxSize.
std::optional<std::string> readWholeFile(const std::string& path, FileIdentity* id, off_t maxSize);

// The registry with no keys (a file that does not exist).
const RegistryFilePtr& emptyRegistryFile();

// A file that is there but cannot be a registry file: it cannot be parsed,
// is a directory or no regular file, or is over the size limit.
class BrokenRegistryFile : public Error {
public:
    BrokenRegistryFile(const std::string& message, const FileIdentity& id) : Error(message), id(id) {}
    FileIdentity id;
};

// The program's own file, parsed strictly: BrokenRegistryFile, or Error when
// it cannot be read.
RegistryFilePtr loadOwnRegistryFile(const std::string& path);
// Forgets what was read of the file.
void forgetRegistryFile(const std::string& path);

// The Wine installation's file, read as Wine reads it: what cannot be read is
// passed over with a warning, and a file that cannot be read at all holds
// no keys. With subtrees, only the keys at or under them are kept (and the
// links that lead to them), and the file is read in pieces, never whole.
RegistryFilePtr loadPrefixRegistryFile(const std::string& path, const std::vector<std::string>* subtrees = nullptr);

// What the program has just written to a file, so it is not read back.
void rememberWrittenFile(const std::string& path, const FileIdentity& id, RegistryFilePtr file);

// Gives the warning once (standard error, or the test's handler).
void warnOnce(const std::string& text);
// Gives the notice once (standard error, or the program's handler).
void noticeOnce(const std::string& text);

} // namespace platform::posix
