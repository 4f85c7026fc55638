#pragma once
// Replacing a file's whole content so that a reader, or a writer killed at
// any moment, sees the old content or the new one and never a part.
#include <string>

#include "platform/system/posix/registry_file_cache.h"

namespace platform::posix {

// The directory part of a path ("." when it has none).
std::string directoryOf(const std::string& path);

// Creates the directory and its parents as needed; raises Error.
void makeDirectories(const std::string& dir);

// Replaces the file by the text: a temporary file beside it, synced, then
// renamed over it; raises Error, leaving the old file as it was. A symbolic
// link is written through: its target is replaced. Returns the identity of
// the file as written.
FileIdentity replaceFile(const std::string& path, const std::string& text);

// Removes the temporary files that writers of the file killed before their
// rename left behind. Only while no other writer of the file is at work.
void removeStaleTemporaries(const std::string& path);

} // namespace platform::posix
