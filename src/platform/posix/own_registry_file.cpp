/*
 * Runs a read, change and replace cycle on a registry file under an exclusive lock, then hands the
 * parsed result to the cache.
 */
#include "platform/posix/own_registry_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

#include <memory>

#include "platform/posix/atomic_file_writer.h"
#include "platform/posix/registry_file_cache.h"
#include "platform/posix/system_calls.h"
#include "platform/posix/system_error.h"

namespace platform::posix {

void changeOwnRegistryFile(const std::string& path, const std::function<std::string(const RegistryFile&)>& change)
{
    makeDirectories(directoryOf(path));
    const std::string lockPath = path + ".lock";
    // The lock is on a separate file, so replacing the registry file does not disturb it. It is
    // held until the descriptor goes out of scope.
    Descriptor lock(systemCalls().open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600));
    if (lock.get() < 0)
        fail("Kan inte låsa registerfilen", path, errno);
    while (systemCalls().flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            fail("Kan inte låsa registerfilen", path, errno);
    }
    removeStaleTemporaries(path);
    std::optional<std::string> content = readWholeFile(path, nullptr, kMaxOwnFileSize);
    const RegistryFile current = RegistryFile::parse(content ? std::move(*content) : std::string(), path);
    std::string text = change(current);
    // A missing file is written even when the change yields empty text.
    if (content && text == current.content())
        return;
    const FileIdentity id = replaceFile(path, text);
    // Moves text away, so it must follow replaceFile.
    rememberWrittenFile(path, id, std::make_shared<const RegistryFile>(RegistryFile::parse(std::move(text), path)));
}

} // namespace platform::posix
