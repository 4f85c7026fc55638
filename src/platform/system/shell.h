#pragma once
// Starting programs and opening web addresses.
#include <string>

namespace platform {

// Starts the program at programPath with argument as its only argument,
// exactly as given (no shell in between). False when it cannot be started.
bool startProgram(const std::string& programPath, const std::string& argument);

// Whether an address may be opened as a web page: http, https and ftp
// addresses, and addresses beginning with "www.", each with a plain host
// (there, not beginning with "-", no user part, no backslash or look-alike
// of "/", "\\", "?", "#" or "@", no label that mixes Latin, Greek, Cyrillic
// or another script whose letters pass for Latin) and no whitespace, control
// or text-direction characters. Anything else (a local path, a program
// name, an address that reads as another) is refused, since addresses come
// from data files.
bool isWebAddress(const std::string& address);

// The address the browser is handed for a web address: as given, or with
// "http://" before one that begins with "www.". Empty for any other text.
std::string browserAddress(const std::string& address);

// Opens a web address in the desktop's browser; false when the address is
// not a web address or no browser could be started: the opener cannot be
// started, or it says, by its result, that it could not open the address
// (on Linux the opener's exit status, waited for up to two seconds).
bool openWebAddress(const std::string& address);

} // namespace platform
