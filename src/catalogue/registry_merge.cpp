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
void lasVfw(const platform::Registry& reg, TCodec& e)
{
    e.Namn = reg.readString("FriendlyName");
    if (e.Namn.empty())
        e.Namn = reg.readString("Description");
    e.DLL = reg.readString("Driver");
}
} // namespace

void BegransaRegistret()
{
    platform::limitRegistryToSubtrees(platform::RootKey::LocalMachine, {kIcm, kInstallningsNyckel});
    platform::limitRegistryToSubtrees(platform::RootKey::CurrentUser, {kDirectShow});
}

void mergeWithRegistry(TCodec& e)
{
    platform::Registry maskin(platform::RootKey::LocalMachine);
    if (maskin.openKeyReadOnly(kVfw + e.FourCC)) {
        lasVfw(maskin, e);
        maskin.closeKey();
    }
    platform::Registry anvandare(platform::RootKey::CurrentUser);
    if (anvandare.openKeyReadOnly(kDirectShow + e.FourCC)) {
        if (anvandare.valueExists("FriendlyName"))
            e.Namn = anvandare.readString("FriendlyName");
        anvandare.closeKey();
    }
}

void addInstalledCodecs(std::vector<TCodec>& entries, std::int32_t& count)
{
    platform::Registry reg(platform::RootKey::LocalMachine);
    if (!reg.keyHasFullAccess(kIcm) || !reg.openKeyReadOnly(kIcm))
        return;
    const std::vector<std::string> namn = reg.keyNames();
    reg.closeKey();

    // The codes of the catalogue as the case-blind comparison sees them, so
    // that a registry with very many codecs does not make this quadratic.
    std::unordered_set<std::string> kanda;
    for (std::int32_t i = 0; i < count; ++i)
        kanda.insert(platform::lowerAscii(entries[static_cast<std::size_t>(i)].FourCC));

    for (const std::string& n : namn) {
        const std::string kod = platform::utf8Substring(n, 5, 4);
        if (kanda.count(platform::lowerAscii(kod)) != 0 || !reg.openKeyReadOnly(kVfw + kod))
            continue;
        kanda.insert(platform::lowerAscii(kod));
        // Appended and counted before it is filled: a value that raises
        // leaves the entry in the catalogue, as far as it was read.
        entries.push_back(TCodec{});
        ++count;
        entries.back().FourCC = kod;
        lasVfw(reg, entries.back());
        reg.closeKey();
    }
}
