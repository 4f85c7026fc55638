#include "cli/inputs.h"

#include "cli/output.h"
#include "platform/base/error.h"
#include "platform/system/file_tree.h"

namespace cli {
namespace {

// The names of a list: one per line, or separated by NUL characters; empty
// names are passed over (a list that ends with its separator, blank lines).
std::vector<std::string> delaLista(const std::string& text, char avgransare)
{
    std::vector<std::string> namn;
    std::size_t borjan = 0;
    while (borjan <= text.size()) {
        std::size_t slut = text.find(avgransare, borjan);
        if (slut == std::string::npos)
            slut = text.size();
        if (slut > borjan)
            namn.push_back(text.substr(borjan, slut - borjan));
        borjan = slut + 1;
    }
    return namn;
}

} // namespace

Inmatning filerAttKolla(const Flaggor& flaggor)
{
    Inmatning in;
    const auto lagg = [&](const std::string& namn) {
        if (!flaggor.rekursivt || !platform::isDirectory(namn)) {
            in.filer.push_back(namn);
            return;
        }
        for (std::string& fil : platform::filesBeneath(namn, [&](const std::string& katalog, const std::string& orsak) {
                 meddela("Kan inte läsa katalogen \"" + katalog + "\": " + orsak);
                 in.katalogOlast = true;
             }))
            in.filer.push_back(std::move(fil));
    };
    for (const Kalla& k : flaggor.kallor) {
        if (!k.lista) {
            lagg(k.namn);
            continue;
        }
        std::string text;
        try {
            text = platform::readNameList(k.namn);
        } catch (const platform::Error& e) {
            meddela(e.what());
            in.listaOlast = true;
            return in;
        }
        for (const std::string& namn : delaLista(text, flaggor.nollAvgransat ? '\0' : '\n'))
            lagg(namn);
    }
    return in;
}

} // namespace cli
