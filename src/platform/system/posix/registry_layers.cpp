#include "platform/system/posix/registry_layers.h"

#include <optional>
#include <vector>

#include "platform/system/posix/own_registry_file.h"
#include "platform/system/posix/wine_registry.h"

namespace platform {
namespace posix {
namespace {

// The layers pinned by the RegistrySnapshot scopes of this thread, made by
// the outermost scope and gone with it. Plain thread-local values: one with
// a destructor registers it on the thread's first use, and without memory
// for that the C library ends the process.
struct Pinned {
    std::optional<RegistryLayers> layers[2];
};
thread_local int pinnedDepth = 0;
thread_local Pinned* pinned = nullptr;

// The subtrees each root's installation file keeps, when limited.
std::optional<std::vector<std::string>> limits[2];

std::optional<RegistryLayers>& pinnedLayers(RootKey root)
{
    return pinned->layers[root == RootKey::LocalMachine ? 0 : 1];
}

} // namespace

bool RegistryLayers::keyExists(const std::string& path) const
{
    return own->find(path) >= 0 || prefix->find(path) >= 0;
}

const RegistryValue* RegistryLayers::findValue(const std::string& path, const std::string& name) const
{
    if (const RegistryValue* v = own->findValue(own->find(path), name))
        return v;
    return prefix->findValue(prefix->find(path), name);
}

RegistryLayers loadLayers(RootKey root)
{
    if (pinned != nullptr && pinnedLayers(root))
        return *pinnedLayers(root);
    RegistryLayers l;
    l.own = readOwnRegistryFile(ownRegistryFile(root));
    const auto& limit = limits[root == RootKey::LocalMachine ? 0 : 1];
    l.prefix = loadPrefixRegistryFile(prefixRegistryFile(root), limit ? &*limit : nullptr);
    if (pinned != nullptr)
        pinnedLayers(root) = l;
    return l;
}

void forgetRegistryLimits()
{
    for (auto& l : limits)
        l.reset();
}

void unpinLayers()
{
    if (pinned == nullptr)
        return;
    for (auto& l : pinned->layers)
        l.reset();
}

} // namespace posix

void limitRegistryToSubtrees(RootKey root, std::vector<std::string> paths)
{
    posix::limits[root == RootKey::LocalMachine ? 0 : 1] = std::move(paths);
}

RegistrySnapshot::RegistrySnapshot()
{
    if (posix::pinnedDepth == 0)
        posix::pinned = new posix::Pinned;
    ++posix::pinnedDepth;
}

RegistrySnapshot::~RegistrySnapshot()
{
    if (--posix::pinnedDepth == 0) {
        delete posix::pinned;
        posix::pinned = nullptr;
    }
}

} // namespace platform
