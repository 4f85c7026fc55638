#include "platform/system/posix/own_registry_file.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/system/posix/atomic_file_writer.h"
#include "platform/system/posix/system_calls.h"
#include "platform/base/posix/system_error.h"
#include "platform/system/registry.h"

namespace platform::posix {
namespace {

constexpr auto kLockWait = std::chrono::seconds(2);
constexpr auto kLockRetry = std::chrono::milliseconds(10);

// Holds "<file>.lock" exclusively while it lives. Another program that
// holds it longer than kLockWait makes it raise RegistryBusyError, so that
// closing the window never waits for another program.
class FileLock {
public:
    explicit FileLock(const std::string& path)
        : fd_(systemCalls().open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600))
    {
        if (fd_.get() < 0)
            fail("Kan inte låsa registerfilen", path, errno);
        const auto deadline = std::chrono::steady_clock::now() + kLockWait;
        while (systemCalls().flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
                fail("Kan inte låsa registerfilen", path, errno);
            if (std::chrono::steady_clock::now() >= deadline)
                throw RegistryBusyError("Kan inte skriva registerfilen \"" + path +
                                        "\": ett annat program håller den låst");
            std::this_thread::sleep_for(kLockRetry);
        }
    }

private:
    Descriptor fd_;   // closing it lets go of the lock
};

std::string brokenName(const std::string& path)
{
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    const std::string base = path + ".broken-" + stamp;
    std::string name = base;
    struct stat st {};
    for (int n = 2; ::lstat(name.c_str(), &st) == 0; ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

} // namespace

void changeOwnRegistryFile(const std::string& path, const std::function<std::string(const RegistryFile&)>& change)
{
    makeDirectories(directoryOf(path));
    const FileLock lock(path);
    removeStaleTemporaries(path);
    std::optional<std::string> content = readWholeFile(path, nullptr, kMaxOwnFileSize);
    const RegistryFile current = RegistryFile::parse(content ? std::move(*content) : std::string(), path);
    std::string text = change(current);
    if (content && text == current.content())
        return;
    const FileIdentity id = replaceFile(path, text);
    rememberWrittenFile(path, id, std::make_shared<const RegistryFile>(RegistryFile::parse(std::move(text), path)));
}

RegistryFilePtr readOwnRegistryFile(const std::string& path)
{
    // A second round when the file changed between reading and moving it.
    for (int round = 0; round < 2; ++round) {
        try {
            return loadOwnRegistryFile(path);
        } catch (const BrokenRegistryFile& broken) {
            std::string aside;
            try {
                aside = moveAsideBrokenRegistryFile(path, broken.id);
            } catch (const Error& e) {
                noticeOnce(std::string(broken.what()) + ". Klippvy börjar med förvalda inställningar, men " + e.what() +
                           ".");
                return emptyRegistryFile();
            }
            forgetRegistryFile(path);
            if (aside.empty())
                continue;
            noticeOnce(std::string(broken.what()) + ". Filen har flyttats till \"" + aside +
                       "\" och Klippvy börjar med förvalda inställningar.");
        }
    }
    return loadOwnRegistryFile(path);
}

std::string moveAsideBrokenRegistryFile(const std::string& path, const FileIdentity& seen)
{
    const FileLock lock(path);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !(identityOf(st) == seen))
        return {};
    const std::string aside = brokenName(path);
    if (systemCalls().rename(path.c_str(), aside.c_str()) != 0)
        fail("Kan inte flytta undan registerfilen", path, errno);
    return aside;
}

} // namespace platform::posix
