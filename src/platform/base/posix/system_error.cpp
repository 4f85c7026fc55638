/*
 * Turns an errno value into Swedish text and raises it as an Error naming the file. For "a.avi"
 * and ENOENT the message ends in "a.avi": filen finns inte.
 */
#include "platform/base/posix/system_error.h"

#include <cerrno>
#include <cstring>

#include "platform/base/error.h"

namespace platform::posix {

std::string reason(int err)
{
    switch (err) {
    case ENOENT: return "filen finns inte";
    case EACCES: case EPERM: return "åtkomst nekad";
    case EISDIR: return "det är en mapp";
    case ELOOP: return "för många symboliska länkar";
    case ENAMETOOLONG: return "namnet är för långt";
    case ENOTDIR: return "en del av sökvägen är ingen mapp";
    case ENOSPC: case EDQUOT: return "det finns inget utrymme kvar";
    case EROFS: return "filsystemet är skrivskyddat";
    case EIO: return "in- eller utmatningsfel";
    case ENXIO: return "det är ingen vanlig fil";
    // A non-blocking read gives this when it would have to wait.
    case EAGAIN: return "filen väntar på data som kanske aldrig kommer";
    case EMFILE: case ENFILE: return "för många öppna filer";
    case ENOMEM: return "det finns inte minne nog";
    // The system's own text, which need not be Swedish.
    default: return std::strerror(err);
    }
}

// The caller passes err, since cleanup such as close() may change errno first.
void fail(const std::string& what, const std::string& path, int err)
{
    throw Error(what + " \"" + path + "\": " + reason(err));
}

} // namespace platform::posix
