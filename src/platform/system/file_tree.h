#pragma once
// The files beneath a folder, and lists of names, as a batch of checks
// takes them.
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Whether the path names a folder (or a link to one).
bool isDirectory(const std::string& path);

// The regular files beneath the folder, recursively, each folder's entries
// in the order of their names' bytes, a subfolder's files where its name
// falls. Links to regular files count as files; links to folders are not
// followed (no loops), and devices, pipes, sockets and dangling links are
// passed over. A folder or an entry that cannot be read or looked at is
// reported to onError with its path and the Swedish reason, and the walk
// goes on; only an entry gone since its folder was listed is passed over in
// silence. On POSIX systems the walk goes from folder to open folder, so a
// tree deeper than a path can be is walked whole.
std::vector<std::string> filesBeneath(const std::string& folder,
                                      const std::function<void(const std::string& path, const std::string& reason)>& onError);

// The whole content of a list of names: a file, a pipe, or standard input
// for "-". Raises Error naming it and the reason when it cannot be read.
std::string readNameList(const std::string& path);

} // namespace platform
