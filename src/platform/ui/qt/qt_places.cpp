/*
 * Builds the start list of an open dialog from the environment, the password database and the text
 * of two files. startPlaces does the reading and checks each folder on disk, while videosFolderIn
 * and mediaIn work on text handed to them and touch no file. Nothing is reported as an error: an
 * unreadable file becomes empty text, and a path that is no folder drops out of the list. Nothing
 * is cached, so a new call sees the current mounts.
 */
#include "platform/ui/qt/qt_places.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::qt {
namespace {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool isFolder(const std::string& path)
{
    // stat follows symbolic links, so a link to a folder counts as a folder.
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string lastPart(const std::string& path)
{
    std::string p = path;
    // Trailing slashes go first, or "/media/usb/" would give an empty name instead of "usb".
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// The kernel writes a space, tab, newline and backslash of a mount point as
// an octal escape (\040).
std::string unescapeMountPoint(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A first digit of at most 3 keeps the value within a byte (\377 is 255). "\040" gives 0 *
        // 64 + 4 * 8 + 0 = 32, a space; a backslash without three such digits stays as it is.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

} // namespace

std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

std::string expandHome(const std::string& path)
{
    if (path.empty() || path.front() != '~')
        return path;
    // In "~name/x" the slash is at 5, so the user is the 4 characters from 1 and "/x" is put after
    // the home folder.
    const auto slash = path.find('/');
    const std::string user = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    std::string home;
    if (user.empty()) {
        home = homeFolder();
    } else if (const passwd* pw = ::getpwnam(user.c_str()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    if (home.empty())
        return path;
    return slash == std::string::npos ? home : home + path.substr(slash);
}

std::string videosFolderIn(const std::string& userDirs, const std::string& home)
{
    std::istringstream lines(userDirs);
    std::string line;
    std::string found;
    while (std::getline(lines, line)) {
        const std::string key = "XDG_VIDEOS_DIR=";
        const auto start = line.find_first_not_of(" \t");
        // The key must open the line after any blanks, so a line commented out with "#" is passed
        // over.
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            continue;
        value = value.substr(1, value.size() - 2);
        std::string unescaped;
        // A backslash gives way to the character after it; one at the very end stays.
        for (std::size_t i = 0; i < value.size(); ++i)
            unescaped += value[i] == '\\' && i + 1 < value.size() ? value[++i] : value[i];
        // The test of the sixth character keeps "$HOMES/x" from passing as "$HOME". Other relative
        // values are ignored, and the last usable line wins.
        if (unescaped.rfind("$HOME", 0) == 0 && (unescaped.size() == 5 || unescaped[5] == '/'))
            found = home + unescaped.substr(5);
        else if (!unescaped.empty() && unescaped.front() == '/')
            found = unescaped;
    }
    return found;
}

std::vector<std::string> mediaIn(const std::string& mounts)
{
    std::vector<std::string> media;
    std::istringstream lines(mounts);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, point;
        if (!(fields >> device >> point))
            continue;
        point = unescapeMountPoint(point);
        // The closing slash and the length test leave out "/mnt" itself and names such as "/mnt2".
        for (const char* root : {"/media/", "/run/media/", "/mnt/"})
            if (point.rfind(root, 0) == 0 && point.size() > std::char_traits<char>::length(root)) {
                media.push_back(point);
                break;
            }
    }
    return media;
}

std::vector<Place> startPlaces(const std::string& lastFolder)
{
    std::vector<Place> places;
    const std::string home = homeFolder();
    if (isFolder(home))
        places.push_back({"Hem", home});
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as if it were not set.
    const std::string configFolder = config && *config == '/' ? std::string(config) : home + "/.config";
    const std::string videos = videosFolderIn(readWhole(configFolder + "/user-dirs.dirs"), home);
    // An empty result of videosFolderIn fails isFolder, so it needs no test of its own.
    if (isFolder(videos) && videos != home)
        places.push_back({lastPart(videos), videos});
    for (const std::string& medium : mediaIn(readWhole("/proc/self/mounts")))
        if (isFolder(medium))
            places.push_back({lastPart(medium), medium});
    if (isFolder(lastFolder))
        places.push_back({"Senast använda: " + lastPart(lastFolder), lastFolder});
    return places;
}

} // namespace platform::qt
