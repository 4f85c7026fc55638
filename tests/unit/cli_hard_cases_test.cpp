// klippvy-check, the built program, where scripts and systems are hard on
// it: lists of names as Windows writes them, a reader that has gone away,
// threads that cannot be started, folder trees deeper than a path can be.
#ifdef KLIPPVY_CHECK
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_fixture.h"

namespace {

struct Outcome {
    std::string out;
    std::string err;
    int status = -1;
};

class CliHardCasesTest : public AppFixture {
protected:
    // Runs the checker through the shell: `before` comes first in the same
    // shell (limits, a closed pipe), standard input is read from `input`.
    Outcome run(const std::string& args, const std::string& input = "/dev/null", const std::string& before = {})
    {
        const std::string out = dir().file("out.txt");
        const std::string err = dir().file("err.txt");
        const std::string status = dir().file("status.txt");
        const std::string cmd = "(" + before + "\nLC_ALL=C '" + std::string(KLIPPVY_CHECK) + "' " + args + " >'" +
                                out + "' 2>'" + err + "' <'" + input + "'; echo $? >'" + status + "')";
        EXPECT_EQ(std::system(("bash -c " + quoted(cmd)).c_str()), 0) << cmd;
        return {testsupport::readFile(out), testsupport::readFile(err),
                std::atoi(testsupport::readFile(status).c_str())};
    }

    static std::string quoted(const std::string& text)
    {
        std::string out = "'";
        for (const char c : text)
            out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    }

    static std::vector<std::string> names(const Outcome& r)
    {
        std::vector<std::string> out;
        const nlohmann::json document = nlohmann::json::parse(r.out);
        for (const auto& file : document["files"])
            out.push_back(file["FilNamn"]);
        return out;
    }
};

std::string utf16(const std::string& ascii, bool bigEndian)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii)
        out += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
    return out;
}

// The one list, as Linux, Notepad and PowerShell write it.
TEST_F(CliHardCasesTest, ListsWrittenOnWindowsGiveTheirNames)
{
    const std::string first = skriv("en film.mp3", "ID3\x03");
    const std::string second = skriv("andra.mp3", "ID3\x03");
    const std::string endsInCr = skriv("slut\r", "ID3\x03");
    const struct {
        const char* what;
        std::string bytes;
        bool nulSeparated;
        std::vector<std::string> expected = {};
    } cases[] = {
        {"LF", first + "\n" + second + "\n", false},
        {"CR LF", first + "\r\n" + second + "\r\n", false},
        {"UTF-8 mark, CR LF", "\xEF\xBB\xBF" + first + "\r\n" + second, false},
        {"UTF-16 LE mark, CR LF", utf16(first + "\r\n" + second + "\r\n", false), false},
        {"UTF-16 BE mark, LF", utf16(first + "\n" + second + "\n", true), false},
        {"UTF-16 LE mark, NUL", utf16(first + std::string(1, '\0') + second, false), true},
        // Between NUL characters a name keeps every byte.
        {"NUL, a CR kept", first + std::string(1, '\0') + endsInCr + std::string(1, '\0'), true, {first, endsInCr}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writeFile(dir().file("lista.txt"), c.bytes);
        const Outcome r = run(std::string("--json --files-from ") + quoted(dir().file("lista.txt")) +
                          (c.nulSeparated ? " -0" : ""));
        EXPECT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> expected = c.expected.empty() ? std::vector<std::string>{first, second} : c.expected;
        EXPECT_EQ(names(r), expected);
    }
}

} // namespace
#endif
