#pragma once
// The files behind platform::Registry on Linux.
//
// HKEY_LOCAL_MACHINE is system.reg and HKEY_CURRENT_USER user.reg, each
// twice: the program's own file in $XDG_CONFIG_HOME/klippvy/ (default
// ~/.config/klippvy/) over the Wine prefix's ($WINEPREFIX, default ~/.wine).
// A missing prefix or file is an empty registry.
//
// - A key exists when it exists in either file (a key is also there when
//   only its subkeys are).
// - A value is the own file's when the own key has one of that name, else
//   the prefix's.
// - Subkeys are listed as Wine lists them: sorted by their names in lower
//   case, so "_x" comes before "a".
// - Symbolic links of the prefix ("#link") are followed; the own file is
//   looked up at the path they lead to.
// - Only the own files are written: under a lock on "<file>.lock" (waited
//   for two seconds at most), re-read, changed, written to a temporary file
//   ".<file>.klippvy-temp-XXXXXX" that is synced and renamed over the old
//   one; the writes of a RegistryWriteBatch go in one such replacement.
// - The prefix's files are read as Wine reads them: lines that fit no form
//   are passed over and a file that is no registry or cannot be read holds
//   no keys, with a warning on standard error once. Limited to subtrees
//   (limitRegistryToSubtrees), a prefix file keeps only those and the links
//   to them, and is read in pieces. The own files are strict: one that
//   cannot be a registry file is moved aside as "<file>.broken-<UTC time>"
//   and reported once, and reads as empty; one that cannot be read raises
//   an error, and is never written over.
// - A prefix file over 64 MB or an own file over 16 MB is not read (a file
//   that cannot be read, as above): parsed, a file takes up to about 30
//   times its size.
//
// Each file is parsed once and kept until its identity, size or
// modification time changes, or the program writes it.
#include <functional>
#include <string>

#include "platform/system/registry.h"

namespace platform::posix {

// Forgets every parsed file, the warnings given and the limits set; the next
// access reads them again.
void forgetCachedRegistry();

// Where the warnings about what is passed over in the Wine installation's
// files go instead of standard error; an empty handler restores it.
void setRegistryWarningHandlerForTesting(std::function<void(const std::string&)> handler);

std::string prefixRegistryFile(RootKey root);
std::string ownRegistryFile(RootKey root);

} // namespace platform::posix
