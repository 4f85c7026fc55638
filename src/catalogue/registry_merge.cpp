// What the Windows installation records for its installed video codecs:
// their names and drivers take precedence over Codecs.dat, and codecs that
// Codecs.dat does not list are added.
#include <unordered_set>

#include "catalogue/codec_catalogue.h"
#include "catalogue/registry_keys.h"
#include "platform/base/ascii_case.h"
#include "platform/system/registry.h"
#include "platform/base/utf8.h"

namespace {
const std::string kIcm = "\\System\\CurrentControlSet\\Control\\MediaResources\\icm\\";
const std::string kVfw = kIcm + "vidc.";
const std::string kDirectShow =
    "\\Software\\Microsoft\\ActiveMovie\\devenum\\{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\";

// Name and driver from the open Video for Windows key.
void readVideoForWindowsKey(const platform::Registry& reg, TCodec& e)
{
    e.Namn = reg.readString("FriendlyName");
    if (e.Namn.empty())
        e.Namn = reg.readString("Description");
    e.DLL = reg.readString("Driver");
}
} // namespace

void limitRegistryToReadKeys()
{
    platform::limitRegistryToSubtrees(platform::RootKey::LocalMachine, {kIcm, kSettingsKey});
    platform::limitRegistryToSubtrees(platform::RootKey::CurrentUser, {kDirectShow});
}

void mergeWithRegistry(TCodec& e)
{
    platform::Registry machine(platform::RootKey::LocalMachine);
    if (machine.openKeyReadOnly(kVfw + e.FourCC)) {
        readVideoForWindowsKey(machine, e);
        machine.closeKey();
    }
    platform::Registry currentUser(platform::RootKey::CurrentUser);
    if (currentUser.openKeyReadOnly(kDirectShow + e.FourCC)) {
        if (currentUser.valueExists("FriendlyName"))
            e.Namn = currentUser.readString("FriendlyName");
        currentUser.closeKey();
    }
}

void addInstalledCodecs(std::vector<TCodec>& entries, std::int32_t& count)
{
    platform::Registry reg(platform::RootKey::LocalMachine);
    if (!reg.keyHasFullAccess(kIcm) || !reg.openKeyReadOnly(kIcm))
        return;
    const std::vector<std::string> codecKeyNames = reg.keyNames();
    reg.closeKey();

    // The codes of the catalogue as the case-blind comparison sees them, so
    // that a registry with very many codecs does not make this quadratic.
    std::unordered_set<std::string> knownCodes;
    for (std::int32_t i = 0; i < count; ++i)
        knownCodes.insert(platform::lowerAscii(entries[static_cast<std::size_t>(i)].FourCC));

    for (const std::string& n : codecKeyNames) {
        const std::string fourcc = platform::utf8Substring(n, 5, 4);
        if (knownCodes.count(platform::lowerAscii(fourcc)) != 0 || !reg.openKeyReadOnly(kVfw + fourcc))
            continue;
        knownCodes.insert(platform::lowerAscii(fourcc));
        // Appended and counted before it is filled: a value that raises
        // leaves the entry in the catalogue, as far as it was read.
        entries.push_back(TCodec{});
        ++count;
        entries.back().FourCC = fourcc;
        readVideoForWindowsKey(reg, entries.back());
        reg.closeKey();
    }
}
