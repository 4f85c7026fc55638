/*
 * Turns the words of the command line into an Options record and holds the Swedish usage and help
 * texts. parse goes through the words once, left to right, finds each flag in one table by its
 * long or short name, and either sets the bool that the table row points to or hands the text to
 * setValue. Both functions return an empty optional on success and the error text otherwise. The
 * first error ends the reading, so the record may then be half filled. Rules that join several
 * flags are checked after the last word, whatever order the flags came in.
 */
#include "cli/options.h"

#include <charconv>

namespace cli {
namespace {

// The error text for --jobs is built from this limit, so the two cannot drift apart.
constexpr int kMostJobs = 1024;

// Windows programs also take /? for their help, and theirs speaks of
// Windows.
#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// A flag sets a truth of its own; an option takes a value (truth: null).
struct Flag {
    char shortName;       // 0: none
    const char* longName; // without "--"
    // Names a bool within Options without tying it to an object; parse applies it to the caller's
    // record with out.*f->truth.
    bool Options::*truth;
};

// A flag without a value needs only its row here. One with a value also needs a branch in
// setValue, which lets a name it does not know pass as a success. The '0' of --null is the digit
// character, not the 0 that means no short name.
constexpr Flag kFlags[] = {
    {'h', "help", &Options::help},   {0, "version", &Options::version},
    {'q', "quiet", &Options::quiet}, {'r', "recursive", &Options::recursive},
    {0, "files-from", nullptr},      {'0', "null", &Options::nullSeparated},
    {'j', "jobs", nullptr},          {0, "json", &Options::json},
    {0, "info", &Options::info},     {0, "no-length", &Options::noLength},
    {0, "codecs", nullptr},          {0, "no-containers", &Options::noContainers},
};

bool takesValue(const Flag& f)
{
    return f.truth == nullptr;
}

// The whole name must match: "--rec" does not find "recursive". The pointer leads into the
// constant table, so it stays valid.
const Flag* findLong(const std::string& name)
{
    for (const Flag& f : kFlags)
        if (name == f.longName)
            return &f;
    return nullptr;
}

const Flag* findShort(char c)
{
    // Without the test against 0, a NUL character would match the first row that has no short
    // name.
    for (const Flag& f : kFlags)
        if (f.shortName != 0 && f.shortName == c)
            return &f;
    return nullptr;
}

// A refused value leaves out as it was. When an option is repeated, each --files-from adds a
// source, while --codecs and --jobs keep the last value.
std::optional<std::string> setValue(const Flag& f, const std::string& value, Options& out)
{
    const std::string name = f.longName;
    if (name == "files-from") {
        if (value.empty())
            return "--files-from behöver ett filnamn (- för standard input)";
        // Lists share the vector with plain names, which keeps the order of the command line
        // between them.
        out.sources.push_back({value, true});
    } else if (name == "codecs") {
        // An empty value comes from "--codecs=" or from an empty word after the option.
        if (value.empty())
            return "--codecs behöver ett filnamn";
        out.codecs = value;
    } else if (name == "jobs") {
        int n = 0;
        const char* end = value.data() + value.size();
        // from_chars stops at the first character that is no digit: "4x" gives n = 4 but p short
        // of end, and is refused. An empty text or a number too large for int sets error. As 0 is
        // refused too, jobs stays 0 only when the option was not given.
        const auto [p, error] = std::from_chars(value.data(), end, n);
        if (error != std::errc() || p != end || n < 1 || n > kMostJobs)
            return "antalet jobb ska vara ett heltal från 1 till " + std::to_string(kMostJobs) + ", inte \"" +
                   value + "\"";
        out.jobs = n;
    }
    return std::nullopt;
}

} // namespace

// Nothing in out is reset first, so the caller should pass a fresh Options; sources already there
// would stay in front of the new ones.
std::optional<std::string> parse(const std::vector<std::string>& arguments, Options& out)
{
    bool onlyFiles = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Tested before the file names, since "/?" has no leading dash and would be taken for one.
        // After "--" it is a name.
        if (kWindows && !onlyFiles && a == "/?") {
            out.help = true;
        } else if (onlyFiles || a.size() < 2 || a[0] != '-') {
            // A lone "-" and an empty word are names too; the size test also keeps a[0] from being
            // read in an empty word.
            out.sources.push_back({a, false});
        } else if (a == "--") {
            // Reached only once: a second "--" is a file name.
            onlyFiles = true;
        } else if (a.starts_with("--")) {
            // The first '=' divides the word, so the value may hold more of them. In "--jobs=4" it
            // is at 6, and substr(2, 4) gives "jobs". It cannot lie before 2, where the dashes
            // are, so the subtraction does not wrap.
            const std::size_t equals = a.find('=');
            const std::string name = a.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            const Flag* f = findLong(name);
            if (f == nullptr)
                return "okänd flagga \"--" + name + "\"";
            if (!takesValue(*f)) {
                if (equals != std::string::npos)
                    return "--" + name + " tar inget värde";
                out.*f->truth = true;
                continue;
            }
            // The next word is taken whatever it looks like: "--codecs --json" reads a codec list
            // named "--json". The ++i keeps the outer loop from reading that word again.
            std::string value;
            if (equals != std::string::npos)
                value = a.substr(equals + 1);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
                return "--" + name + " behöver ett värde";
            if (auto error = setValue(*f, value, out))
                return error;
        } else {
            // One or more short flags; one that takes a value takes the rest
            // of the word, or else the next word.
            for (std::size_t k = 1; k < a.size(); ++k) {
                // Braces make a string of these two characters; parentheses would mean a count and
                // a fill character.
                const std::string flagText{'-', a[k]};
                const Flag* f = findShort(a[k]);
                if (f == nullptr)
                    return "okänd flagga \"" + flagText + "\"";
                if (!takesValue(*f)) {
                    out.*f->truth = true;
                    continue;
                }
                // "-rj4" sets recursive and then gives jobs the value "4"; "-rj 4" does the same
                // with the next word.
                std::string value;
                if (k + 1 < a.size())
                    value = a.substr(k + 1);
                else if (i + 1 < arguments.size())
                    value = arguments[++i];
                else
                    return flagText + " behöver ett värde";
                if (auto error = setValue(*f, value, out))
                    return error;
                // The value has used up the word; going on would look up the '4' of "-j4" as a
                // flag.
                break;
            }
        }
    }
    // Help and version need no files and ignore clashing flags, but an unknown flag anywhere has
    // already ended in an error above.
    if (out.help || out.version)
        return std::nullopt;
    if (out.info && out.json)
        return "--info och --json kan inte användas samtidigt";
    bool list = false;
    for (const Source& source : out.sources)
        list = list || source.list;
    // Comes before the test for no sources, so that "-0" alone is told about the missing list.
    if (out.nullSeparated && !list)
        return "-0 gäller listor från --files-from, och ingen är given";
    if (out.sources.empty())
        return "inga filer att kontrollera";
    return std::nullopt;
}

std::string usageLine()
{
    return "Användning: klippvy-check [FLAGGOR] FIL... | --files-from LISTA";
}

std::string helpText(const std::string& jsonDocument)
{
    // The literals between two plus signs join into one before any adding. The first choice must
    // be wrapped in std::string, as two character pointers cannot be added; after it the left side
    // is already a string. The flags are written out by hand here, so a new table row needs its
    // own text.
    return "Användning: klippvy-check [FLAGGOR] [FIL...]\n"
           "Kontrollerar filmfiler som Klippvy gör och skriver en rad per fil på\n"
           "standard output: filnamn, storlek, CODEC/format, upplösning, längd, FPS och\n"
           "ljud, åtskilda av tabbar, i den ordning filerna ges.\n"
           "\n"
           "Flaggor:\n"
           "  -r, --recursive       kontrollera filerna under en katalog, i alla\n"
           "                        underkataloger, i namnordning\n"
           "      --files-from LISTA  läs filnamnen ur LISTA, ett per rad (- för\n"
           "                        standard input); raderna får sluta med CR LF, och\n"
           "                        listan får vara UTF-8 med eller utan BOM eller\n"
           "                        UTF-16 med BOM, som Windows skriver listor\n"
           + std::string(kWindows ? "  -0, --null            namnen i listan åtskiljs av NUL-tecken\n"
                                  : "  -0, --null            namnen i listan åtskiljs av NUL-tecken, som\n"
                                    "                        find -print0 skriver dem\n") +
           "  -j, --jobs N          kontrollera N filer i taget (standard: en per\n"
           + std::string(kWindows ? "                        processor, under Wine högst fyra); raderna\n"
                                    "                        kommer ändå i given ordning\n"
                                  : "                        processor); raderna kommer ändå i given ordning\n") +
           "      --no-length       räkna inte bilderna i MPEG-filer: sökningen slutar\n"
           "                        vid första sekvenshuvudet och längden blir tom\n"
           "      --no-containers   läs inte MP4, Matroska och andra filmformat efter\n"
           "                        deras huvuden: raderna blir som utan dessa läsare\n"
           "      --json            skriv JSON i stället för rader (schemat beskrivs i\n"
           "                        " + jsonDocument + ")\n"
           "      --info            skriv vad \"Codec-info...\" visar för varje film, en\n"
           "                        rad \"namn: text\" per fält, en tom rad mellan filmer\n"
           "      --codecs FIL      läs codec-listan FIL i stället för Codecs.dat\n"
           "  -q, --quiet           inga meddelanden och ingen förloppsrad, bara fel\n"
           "      --version         visa programmets version och avsluta\n"
           + (kWindows ? "  -h, --help, /?        visa den här hjälpen och avsluta\n"
                       : "  -h, --help            visa den här hjälpen och avsluta\n") +
           "\n"
           "Meddelanden och fel skrivs på standard error, varje rad inledd med\n"
           "\"klippvy-check:\". En fil som inte kan läsas får sin rad med \"Kan inte läsas\"\n"
           + (kWindows ? "som CODEC/format. I ett konsolfönster visar en lång MPEG-sökning hur långt\n"
                         "den kommit. Bildfrekvenser skrivs med decimaltecknet i Windows\n"
                         "regioninställningar. Codecs.dat läses bredvid programfilen. Ett namn med\n"
                         "* eller ? i sin sista del (*.mpg, film?.avi, mapp\\*) står för filerna i\n"
                         "mappen som det matchar, i namnordning, utom dolda filer och systemfiler;\n"
                         "ett sådant mönster som inte matchar någon fil sägs, och slutstatus blir 1.\n"
                       : "som CODEC/format. På en terminal visar en lång MPEG-sökning hur långt den\n"
                         "kommit (inte med TERM=dumb). Bildfrekvenser skrivs med språkinställningens\n"
                         "decimaltecken (LC_ALL=C ger punkt). Codecs.dat söks bredvid programfilen och\n"
                         "sedan i ../share/klippvy/ från den.\n") +
           "\n"
           "Slutstatus: 0 när alla filer kunde läsas, 1 när någon inte kunde läsas,\n"
           "codec-katalogen inte kunde byggas hel, utdata inte kunde skrivas eller\n"
           "--info inte fann någon CODEC-info för en film (skälet står på standard\n"
           "error), 2 vid felaktig användning eller när codec-listan saknas.\n";
}

} // namespace cli
