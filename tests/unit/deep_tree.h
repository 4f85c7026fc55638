#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

// A tree whose deepest file's path is longer than PATH_MAX: folders of 200
// letters, each made inside the one above through its descriptor. Removed
// with rm, which walks it the same way.
class DeepTree {
public:
    explicit DeepTree(const std::string& top) : top_(top)
    {
        ::mkdir(top.c_str(), 0700);
        int dir = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
        const std::string name(200, 'd');
        deepest_ = top;
        for (int level = 0; level < 25 && dir >= 0; ++level) {
            ::mkdirat(dir, name.c_str(), 0700);
            const int sub = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(dir);
            dir = sub;
            deepest_ += "/" + name;
        }
        const int film = ::openat(dir, "djup.mp3", O_WRONLY | O_CREAT, 0600);
        ok_ = film >= 0 && ::write(film, "ID3\x03", 4) == 4;
        ::close(film);
        ::close(dir);
        deepest_ += "/djup.mp3";
    }
    ~DeepTree() { (void)std::system(("rm -rf '" + top_ + "'").c_str()); }
    bool ok() const { return ok_ && deepest_.size() > PATH_MAX; }
    const std::string& deepest() const { return deepest_; }

private:
    std::string top_;
    std::string deepest_;
    bool ok_ = false;
};
