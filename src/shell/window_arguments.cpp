/*
 * Sorts the arguments in one pass, left to right, into an answer text, the first unknown option
 * and the names. A request for help or the version ends the pass at once, while an unknown option
 * is only noted, so "-x --help" yields both an unknown option and an answer.
 */
#include "shell/window_arguments.h"

#include "build_config.h"

namespace {

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

constexpr const char* kUsage = "Användning: klippvy [FIL|MAPP...]\n";

std::string helpText()
{
    return std::string(kUsage) +
           "Visar Klippvys fönster och kontrollerar filmfilerna som ges, och filerna\n"
           "under mapparna som ges, som \"Kontrollera fil(er)...\" gör.\n"
           "\n"
           + std::string(kWindows ? "  -h, --help, /? visa den här hjälpen och avsluta\n"
                                  : "  -h, --help     visa den här hjälpen och avsluta\n") +
           "      --version  visa programmets version och avsluta\n"
           "      --         det som följer är filnamn, även de som börjar med -\n"
           "\n"
           "klippvy-check kontrollerar filmer utan fönster (se klippvy-check --help).\n";
}

} // namespace

WindowArguments parseWindowArguments(const std::vector<std::string>& arguments)
{
    WindowArguments out;
    bool options = true;
    for (const std::string& a : arguments) {
        // Tested ahead of the name branch, which would otherwise take it, as it does not begin
        // with "-".
        if (kWindows && options && a == "/?") {
            out.answer = helpText();
            return out;
        }
        // The length test sends an empty argument and a lone "-" to the names; after a first "--",
        // a second one lands here too.
        if (!options || a.size() < 2 || a[0] != '-') {
            out.names.push_back(a);
        } else if (a == "--") {
            options = false;
        } else if (a == "-h" || a == "--help") {
            out.answer = helpText();
            return out;
        } else if (a == "--version") {
            out.answer = "klippvy " KLIPPVY_VERSION "\n";
            return out;
        } else if (!out.unknownOption) {
            // Later unknown options are dropped, not turned into names.
            out.unknownOption = a;
        }
    }
    return out;
}

std::string unknownOptionText(const std::string& option)
{
    return "klippvy: okänd flagga " + option + "\n" + kUsage + "Mer hjälp: klippvy --help\n";
}
