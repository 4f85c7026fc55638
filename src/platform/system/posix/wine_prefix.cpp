/*
 * Directory names are worked out as text alone: nothing here checks that a directory exists or
 * creates one. The environment is read anew on each call, and a variable set to nothing counts as
 * unset. The Wine prefix and the settings directory both fall back on the home directory, so a
 * change in how that is found moves both.
 */
#include "platform/system/posix/wine_prefix.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform::posix {
namespace {

std::string withoutTrailingSlashes(std::string path)
{
    // The size test keeps the root: "///" ends as "/", "/home/a//" as "/home/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// dir + "/" + name, without doubling the separator after "/".
std::string join(const std::string& dir, const std::string& name)
{
    return dir == "/" ? "/" + name : dir + "/" + name;
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

} // namespace

std::string homeDirectory()
{
    if (const std::string home = environment("HOME"); !home.empty())
        return withoutTrailingSlashes(home);
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    // A user without an entry also gives 0, with found left null. The strings of entry lie in
    // buffer, so the path is copied before returning.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
        && found->pw_dir != nullptr && found->pw_dir[0] != '\0')
        return withoutTrailingSlashes(found->pw_dir);
    return "/";
}

std::string winePrefixDirectory()
{
    if (const std::string prefix = environment("WINEPREFIX"); !prefix.empty())
        return withoutTrailingSlashes(prefix);
    return join(homeDirectory(), ".wine");
}

std::string settingsDirectory()
{
    const std::string config = environment("XDG_CONFIG_HOME");
    const std::string base = !config.empty() && config[0] == '/' ? withoutTrailingSlashes(config)
                                                                  : join(homeDirectory(), ".config");
    return join(base, "klippvy");
}

} // namespace platform::posix
