#pragma once
// The two files of one root as the accessor sees them: the program's own
// over the Wine installation's (see wine_registry.h).
#include <string>

#include "platform/system/posix/registry_file_cache.h"
#include "platform/system/registry.h"

namespace platform::posix {

struct RegistryLayers {
    RegistryFilePtr own;
    RegistryFilePtr prefix;

    bool keyExists(const std::string& path) const;
    // The own file's value when its key has one of that name, else the
    // prefix's; nullptr when neither has.
    const RegistryValue* findValue(const std::string& path, const std::string& name) const;
};

// The files as they are now, or as a RegistrySnapshot of this thread pinned
// them.
RegistryLayers loadLayers(RootKey root);

// Forgets the limits of limitRegistryToSubtrees.
void forgetRegistryLimits();

// Ends the pinning of this thread's snapshots, so that a write is read back.
void unpinLayers();

} // namespace platform::posix
