/*
 * Turns Windows error codes into Swedish explanations and throws them as Error. The message is put
 * together from what was attempted, the quoted name it was attempted on and the reason for the
 * code. File, program and registry codes share one table, so callers of different kinds word the
 * same failure alike.
 */
#include "platform/base/win32/system_error.h"

#include <windows.h>

#include "platform/base/error.h"

namespace platform::win32 {

// Codes that mean the same to a user share a text. The code is only compared, not fetched here, so
// the caller has to take GetLastError before another system call can change it, as NativeFile's
// constructor does before it asks for the attributes.
std::string reason(unsigned long error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return "filen finns inte";
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
        return "åtkomst nekad";
    case ERROR_SHARING_VIOLATION:
        return "filen används av ett annat program";
    case ERROR_LOCK_VIOLATION:
        return "en del av filen är låst av ett annat program";
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return "namnet är ogiltigt";
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
        return "namnet är för långt";
    case ERROR_DIRECTORY:
        return "en del av sökvägen är ingen mapp";
    case ERROR_CANT_RESOLVE_FILENAME:
        return "för många symboliska länkar";
    case ERROR_NOT_READY:
        return "enheten är inte klar";
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
    case ERROR_SECTOR_NOT_FOUND:
        return "in- eller utmatningsfel";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "det finns inget utrymme kvar";
    case ERROR_WRITE_PROTECT:
        return "skivan är skrivskyddad";
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_NETWORK_UNREACHABLE:
        return "nätverkssökvägen kan inte nås";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return "minnet räcker inte";
    // Also raised without a failed system call: NativeFile::seek passes this code itself for a
    // negative position.
    case ERROR_NEGATIVE_SEEK:
        return "positionen ligger före filens början";
    case ERROR_HANDLE_EOF:
        return "filen tog slut";
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
        return "det är inget Windows-program";
    case 740:  // ERROR_ELEVATION_REQUIRED
        return "programmet kräver administratörsbehörighet";
    case ERROR_BADKEY:
        return "registernyckeln är ogiltig";
    case ERROR_KEY_DELETED:
        return "registernyckeln har tagits bort";
    case ERROR_CANTOPEN:
    case ERROR_CANTREAD:
    case ERROR_REGISTRY_IO_FAILED:
        return "registret kan inte läsas";
    case ERROR_CANTWRITE:
        return "registret kan inte skrivas";
    case ERROR_MORE_DATA:
        return "värdet är för stort";
    default:
        // The number is kept in decimal so that a code without a text of its own can still be
        // looked up: 1460 gives "systemfel 1460".
        return "systemfel " + std::to_string(error);
    }
}

// With "Kan inte läsa filen", "a.avi" and ERROR_CRC the message is: Kan inte läsa filen "a.avi":
// in- eller utmatningsfel. It does not return, so callers need no path of their own after it.
void fail(const std::string& what, const std::string& name, unsigned long error)
{
    throw Error(what + " \"" + name + "\": " + reason(error));
}

} // namespace platform::win32
