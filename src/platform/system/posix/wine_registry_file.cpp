// The tree of keys of one registry file: lookup by path and symbolic links.
#include "platform/system/posix/wine_registry_file.h"

#include "platform/system/posix/wine_registry_syntax.h"
#include "platform/base/utf16.h"

namespace platform::posix {
namespace {

// Ends the following of links that lead round in a circle.
constexpr int kMaxLinkHops = 16;

} // namespace

RegistryFile::RegistryFile()
{
    // Index 0 is the root, where every lookup starts, so it must exist even in an empty registry.
    keys_.emplace_back();
    keys_[0].stated = true;
}

std::int32_t RegistryFile::ensureKey(std::string_view path)
{
    std::int32_t index = 0;
    std::string buf;
    forEachComponent(path, [&](std::size_t, std::string_view name) {
        childIndexKey(buf, index, name);
        const auto it = index_.find(std::string_view(buf));
        if (it != index_.end()) {
            index = it->second;
            return true;
        }
        const auto child = static_cast<std::int32_t>(keys_.size());
        RegistryKey k;
        // The spelling first met is kept, while the index holds the folded name: a later
        // "SOFTWARE" finds the "Software" already there.
        k.name = std::string(name);
        k.parent = index;
        keys_.push_back(std::move(k));
        // The parent is reached by index again, since the push_back above may have moved all the
        // keys.
        keys_[static_cast<std::size_t>(index)].children.push_back(child);
        index_.emplace(buf, child);
        index = child;
        return true;
    });
    return index;
}

std::int32_t RegistryFile::find(std::string_view path) const
{
    std::int32_t index = 0;
    std::string buf;
    forEachComponent(path, [&](std::size_t, std::string_view name) {
        childIndexKey(buf, index, name);
        const auto it = index_.find(std::string_view(buf));
        // A missing component gives -1 and stops the walk, so -1 is never used as a parent.
        index = it == index_.end() ? -1 : it->second;
        return index >= 0;
    });
    return index;
}

const RegistryValue* RegistryFile::findValue(std::int32_t key, std::string_view name) const
{
    if (key < 0)
        return nullptr;
    const auto& values = keys_[static_cast<std::size_t>(key)].values;
    // Searched from the back, so that of repeated names the last one counts.
    for (auto it = values.rbegin(); it != values.rend(); ++it)
        if (equalRegistryNames(it->name, name))
            return &*it;
    return nullptr;
}

std::string RegistryFile::resolve(std::string_view path) const
{
    std::string current = normalizeRegistryPath(path);
    if (root_.empty())
        return current;
    // Link targets are absolute: with the root "REGISTRY\Machine" they must begin with
    // "\registry\machine\" once folded.
    const std::string rootPrefix = foldRegistryName("\\" + root_ + "\\");
    for (int hops = 0; hops < kMaxLinkHops; ++hops) {
        std::int32_t index = 0;
        std::string next;
        std::string buf;
        forEachComponent(current, [&](std::size_t start, std::string_view name) {
            childIndexKey(buf, index, name);
            const auto it = index_.find(std::string_view(buf));
            // The rest of the path cannot hold a link once a component is missing. next stays
            // empty and the path is returned with its missing part, which lets a caller look it up
            // elsewhere.
            if (it == index_.end())
                return false;
            index = it->second;
            if (!keys_[static_cast<std::size_t>(index)].link)
                return true;
            // A key marked as a link but without a raw link value is walked through like any other
            // key.
            const RegistryValue* target = findValue(index, "SymbolicLinkValue");
            if (target == nullptr || target->type != kRegLink || target->text)
                return true;
            const std::string text = fromUtf16(target->data, ByteOrder::LittleEndian, LoneSurrogates::KeepEscapedBytes);
            if (text.size() < rootPrefix.size() || foldRegistryName(text.substr(0, rootPrefix.size())) != rootPrefix)
                return true;
            // With "Software\Link\Sub" and a target ending in "Software\Real", start is 9 and the
            // name 4 long, so next is "Software\Real\\Sub"; normalizing drops the doubled
            // backslash. Since next holds at least that backslash, an empty one means that no link
            // was followed.
            next = text.substr(rootPrefix.size()) + "\\" + current.substr(start + name.size());
            return false;
        });
        if (next.empty())
            return current;
        current = normalizeRegistryPath(next);
    }
    return current;
}

} // namespace platform::posix
