#pragma once
// Which addresses may be opened as web pages, and the address the desktop's
// browser is handed, decided once here for every system's openWebAddress.
#include <string>

namespace platform {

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

} // namespace platform
