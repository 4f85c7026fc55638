#pragma once
// The files that a list of names given by the user stands for: each folder
// for the files beneath it.
#include <string>
#include <vector>

namespace platform {

// Every name in order, made absolute; a folder (or a link to one) instead
// gives the regular files beneath it, recursively, each folder's entries in
// the byte order of their names, links to files followed, links to folders
// and whatever is not a regular file passed over. A name that is no folder
// stays as it is, so that its check can say what is wrong with it. What
// beneath a folder cannot be read is added to `unread`, when given, as a
// Swedish message naming the path.
std::vector<std::string> filesForNames(const std::vector<std::string>& names,
                                       std::vector<std::string>* unread = nullptr);

} // namespace platform
