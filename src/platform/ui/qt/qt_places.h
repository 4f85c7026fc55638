#pragma once
// Where the open dialog offers to start: the home folder, the films folder
// of the desktop's user folders, mounted media and the folder last used;
// and "~" in a typed path.
#include <string>
#include <vector>

namespace platform::qt {

// The home folder ($HOME, else the password database's); empty if neither.
std::string homeFolder();

// "~", "~/x", "~name" and "~name/x" with the home folder put in; a text
// that starts otherwise, or names a user that does not exist, as it is.
std::string expandHome(const std::string& path);

// The folder XDG_VIDEOS_DIR names in the text of a user-dirs.dirs file
// ("$HOME/Filmer" or an absolute path); empty when it names none.
std::string videosFolderIn(const std::string& userDirs, const std::string& home);

// The mount points of media in the text of /proc/self/mounts: those under
// /media, /run/media and /mnt, in the file's order, their escapes decoded.
std::vector<std::string> mediaIn(const std::string& mounts);

struct Place {
    std::string label; // UTF-8
    std::string path;
};

// The places of this system: home, films (when the desktop names a films
// folder other than home), each medium, and the last folder when known.
std::vector<Place> startPlaces(const std::string& lastFolder);

} // namespace platform::qt
