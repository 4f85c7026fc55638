/*
 * Turns the command line's words into a Flaggor and holds the usage texts. tolka walks the words
 * once, looks each flag up in one constant table, and either sets the bool that the table row
 * points to or hands a value to sattVarde, which checks and stores it. An error travels back as a
 * returned text, and an empty optional means success. Rules that concern several flags together
 * are checked after the walk, so the order of the flags doesn't matter to them.
 */
#include "cli/options.h"

#include <charconv>

namespace cli {
namespace {

// Highest count -j accepts, itself included; the error text is built from it and follows a change.
constexpr int kMestJobb = 1024;

// A flag sets a truth of its own; an option takes a value (sanning: null).
struct Flagg {
    char kort;         // 0: none
    const char* lang;  // without "--"
    // Points at the member of Flaggor to set. Null marks an option whose value goes to sattVarde
    // instead.
    bool Flaggor::*sanning;
};

// A flag without a value needs just its row here. A row with nullptr also needs a branch in
// sattVarde, which picks the option by its long name.
constexpr Flagg kFlaggor[] = {
    {'h', "help", &Flaggor::hjalp},           {0, "version", &Flaggor::version},
    {'q', "quiet", &Flaggor::tyst},           {'r', "recursive", &Flaggor::rekursivt},
    {0, "files-from", nullptr},               {'0', "null", &Flaggor::nollAvgransat},
    {'j', "jobs", nullptr},                   {0, "json", &Flaggor::json},
    {0, "info", &Flaggor::info},              {0, "no-length", &Flaggor::utanLangd},
    {0, "codecs", nullptr},
};

bool tarVarde(const Flagg& f)
{
    return f.sanning == nullptr;
}

// The whole name must match, so an abbreviation such as "--rec" is unknown. The pointer leads into
// the constant table and stays valid.
const Flagg* hittaLang(const std::string& namn)
{
    for (const Flagg& f : kFlaggor)
        if (namn == f.lang)
            return &f;
    return nullptr;
}

const Flagg* hittaKort(char c)
{
    // Rows without a short name hold 0. Without the first test a NUL character in a word would
    // match the first such row, version.
    for (const Flagg& f : kFlaggor)
        if (f.kort != 0 && f.kort == c)
            return &f;
    return nullptr;
}

// Stores one option's value, or returns the error text and leaves ut as it was. Given twice,
// --files-from adds another list, while for --codecs and --jobs the last value wins.
std::optional<std::string> sattVarde(const Flagg& f, const std::string& varde, Flaggor& ut)
{
    const std::string namn = f.lang;
    if (namn == "files-from") {
        if (varde.empty())
            return "--files-from behöver ett filnamn (- för standard input)";
        // The list takes its place among the plain file names, so the order of the command line is
        // kept.
        ut.kallor.push_back({varde, true});
    } else if (namn == "codecs") {
        if (varde.empty())
            return "--codecs behöver ett filnamn";
        ut.codecs = varde;
    } else if (namn == "jobs") {
        int n = 0;
        const char* slut = varde.data() + varde.size();
        // from_chars skips no blanks and takes no plus sign. "8x" stops before the end, "" and
        // "99999999999" set fel, and "0" or "-3" parse but fail the range test.
        const auto [p, fel] = std::from_chars(varde.data(), slut, n);
        if (fel != std::errc() || p != slut || n < 1 || n > kMestJobb)
            return "antalet jobb ska vara ett heltal från 1 till " + std::to_string(kMestJobb) + ", inte \"" +
                   varde + "\"";
        ut.jobb = n;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> tolka(const std::vector<std::string>& argument, Flaggor& ut)
{
    bool baraFiler = false;
    for (std::size_t i = 0; i < argument.size(); ++i) {
        const std::string& a = argument[i];
        // The size test comes before a[0], so an empty word is never indexed. It also makes a lone
        // "-" a file name rather than a flag without letters.
        if (baraFiler || a.size() < 2 || a[0] != '-') {
            ut.kallor.push_back({a, false});
        } else if (a == "--") {
            baraFiler = true;
        } else if (a.starts_with("--")) {
            // Splits at the first equals sign. In "--jobs=4" lika is 6, so the name is the 4
            // characters from position 2 and the value is "4"; "--codecs=a=b" gives the value
            // "a=b".
            const std::size_t lika = a.find('=');
            const std::string namn = a.substr(2, lika == std::string::npos ? std::string::npos : lika - 2);
            const Flagg* f = hittaLang(namn);
            if (f == nullptr)
                return "okänd flagga \"--" + namn + "\"";
            if (!tarVarde(*f)) {
                // Tests the position of the sign, not the value, so "--json=" is refused too.
                if (lika != std::string::npos)
                    return "--" + namn + " tar inget värde";
                ut.*f->sanning = true;
                continue;
            }
            // "--codecs=" yields an empty value for sattVarde to refuse and doesn't reach for the
            // next word. Without the sign the next word is taken even if it starts with a dash,
            // and ++i keeps the loop from reading it again as an argument.
            std::string varde;
            if (lika != std::string::npos)
                varde = a.substr(lika + 1);
            else if (i + 1 < argument.size())
                varde = argument[++i];
            else
                return "--" + namn + " behöver ett värde";
            if (auto fel = sattVarde(*f, varde, ut))
                return fel;
        } else {
            // One or more short flags; one that takes a value takes the rest
            // of the word, or else the next word.
            for (std::size_t k = 1; k < a.size(); ++k) {
                // The braces make a string of two characters, the dash and the letter, for the
                // error texts.
                const std::string kort{'-', a[k]};
                const Flagg* f = hittaKort(a[k]);
                if (f == nullptr)
                    return "okänd flagga \"" + kort + "\"";
                if (!tarVarde(*f)) {
                    ut.*f->sanning = true;
                    continue;
                }
                std::string varde;
                // In "-rj4" the r sets its bool and j takes "4"; in "-j 4" the value is the next
                // word. An equals sign isn't stripped here, so "-j=4" passes "=4", which is
                // refused as a number.
                if (k + 1 < a.size())
                    varde = a.substr(k + 1);
                else if (i + 1 < argument.size())
                    varde = argument[++i];
                else
                    return kort + " behöver ett värde";
                if (auto fel = sattVarde(*f, varde, ut))
                    return fel;
                // The rest of the word was the value, or the word had ended; going on would read
                // the value's characters as flags.
                break;
            }
        }
    }
    // Lets --help and --version through without any file names. An unknown flag elsewhere on the
    // line has already been reported by the walk.
    if (ut.hjalp || ut.version)
        return std::nullopt;
    if (ut.info && ut.json)
        return "--info och --json kan inte användas samtidigt";
    // -0 needs at least one --files-from; plain file names beside it are allowed.
    bool lista = false;
    for (const Kalla& k : ut.kallor)
        lista = lista || k.lista;
    if (ut.nollAvgransat && !lista)
        return "-0 gäller listor från --files-from, och ingen är given";
    if (ut.kallor.empty())
        return "inga filer att kontrollera";
    return std::nullopt;
}

std::string anvandningsRad()
{
    return "Användning: klippvy-check [FLAGGOR] FIL... | --files-from LISTA";
}

// Nothing ties this text to kFlaggor, so a flag added to the table needs its lines here by hand.
std::string hjalpText()
{
    return "Användning: klippvy-check [FLAGGOR] [FIL...]\n"
           "Kontrollerar filmfiler som Klippvy gör och skriver en rad per fil på\n"
           "standard output: filnamn, storlek, CODEC/format, upplösning, längd, FPS och\n"
           "ljud, åtskilda av tabbar, i den ordning filerna ges.\n"
           "\n"
           "Flaggor:\n"
           "  -r, --recursive       kontrollera filerna under en katalog, i alla\n"
           "                        underkataloger, i namnordning\n"
           "      --files-from LISTA  läs filnamnen ur LISTA, ett per rad (- för\n"
           "                        standard input)\n"
           "  -0, --null            namnen i listan åtskiljs av NUL-tecken, som\n"
           "                        find -print0 skriver dem\n"
           "  -j, --jobs N          kontrollera N filer i taget (standard: en per\n"
           "                        processor); raderna kommer ändå i given ordning\n"
           "      --no-length       räkna inte bilderna i MPEG-filer: sökningen slutar\n"
           "                        vid första sekvenshuvudet och längden blir tom\n"
           "      --json            skriv JSON i stället för rader (schemat beskrivs i\n"
           "                        docs/klippvy-check-json.md)\n"
           "      --info            skriv vad \"Codec-info...\" visar för varje film, en\n"
           "                        rad \"namn: text\" per fält, en tom rad mellan filmer\n"
           "      --codecs FIL      läs codec-listan FIL i stället för Codecs.dat\n"
           "  -q, --quiet           inga meddelanden och ingen förloppsrad, bara fel\n"
           "      --version         visa programmets version och avsluta\n"
           "  -h, --help            visa den här hjälpen och avsluta\n"
           "\n"
           "Meddelanden och fel skrivs på standard error, varje rad inledd med\n"
           "\"klippvy-check:\". En fil som inte kan läsas får sin rad med \"Kan inte läsas\"\n"
           "som CODEC/format. På en terminal visar en lång MPEG-sökning hur långt den\n"
           "kommit (inte med TERM=dumb). Bildfrekvenser skrivs med språkinställningens\n"
           "decimaltecken (LC_ALL=C ger punkt). Codecs.dat söks bredvid programfilen och\n"
           "sedan i ../share/klippvy/ från den.\n"
           "\n"
           "Slutstatus: 0 när alla filer kunde läsas, 1 när någon inte kunde läsas,\n"
           "codec-katalogen inte kunde byggas hel eller utdata inte kunde skrivas,\n"
           "2 vid felaktig användning eller när codec-listan saknas.\n";
}

} // namespace cli
