#pragma once
// Where the Wine installation and the program's own settings are: one
// lookup for the registry and the system directory alike.
#include <string>

namespace platform::posix {

// $HOME, else the user's entry in the password database, else "/"; without
// a trailing separator (except for "/" itself).
std::string homeDirectory();

// $WINEPREFIX, else ~/.wine; without a trailing separator.
std::string winePrefixDirectory();

// $XDG_CONFIG_HOME/klippvy when that is an absolute path, else
// ~/.config/klippvy.
std::string settingsDirectory();

} // namespace platform::posix
