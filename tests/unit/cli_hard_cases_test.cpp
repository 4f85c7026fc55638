// klippvy-check, the built program, where scripts and systems are hard on
// it: lists of names as Windows writes them, a reader that has gone away,
// threads that cannot be started, folder trees deeper than a path can be.
#ifdef KLIPPVY_CHECK
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_fixture.h"
#include "avi_builder.h"
#include "deep_tree.h"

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
    const std::string first = write("en film.mp3", "ID3\x03");
    const std::string second = write("andra.mp3", "ID3\x03");
    const std::string endsInCr = write("slut\r", "ID3\x03");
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

// Under a limit on memory, threads with huge stacks cannot all be started
// (or none can): the batch goes on with those that could, or on the calling
// thread alone. The sanitizers' shadow memory does not fit such a limit.
TEST_F(CliHardCasesTest, ThreadsThatCannotBeStartedLeaveTheBatchToTheOthers)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a limit on address space leaves no room for the sanitizers";
#endif
    std::string files;
    std::string rows;
    for (int k = 0; k < 6; ++k) {
        const std::string path = write("film" + std::to_string(k) + ".mp3", "ID3\x03");
        files += " " + quoted(path);
        rows += path + "\t4 bytes\tMP3-ljud\t\t\t\t\n";
    }
    // Stacks of 1 GB in 1.5 GB: one thread at most; of 4 GB in 3 GB: none.
    for (const char* limits : {"ulimit -s 1000000 -v 1500000", "ulimit -s 4000000 -v 3000000"}) {
        SCOPED_TRACE(limits);
        const Outcome r = run("-j 4" + files, "/dev/null", limits);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, rows);
    }
}

// A tree deeper than a path can be is walked whole: the deepest film gets
// its row, which says why it cannot be opened, and the status is 1.
TEST_F(CliHardCasesTest, RecursiveWalkOfATreeDeeperThanAPathLosesNoFilm)
{
    const std::string top = dir().file("djup");
    const DeepTree tree(top);
    ASSERT_TRUE(tree.ok());
    const std::string shallow = write("djup/ytlig.mp3", "ID3\x03");
    const Outcome r = run("-r -j 1 " + quoted(top));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, tree.deepest() + "\t\tKan inte läsas\t\t\t\t\n" + shallow + "\t4 bytes\tMP3-ljud\t\t\t\t\n");
    EXPECT_EQ(r.err, "klippvy-check: Kan inte öppna filen \"" + tree.deepest() + "\": namnet är för långt\n");
}

// Damaged AVI headers and every seed of the readers' fuzz corpora give
// documents that the documented schema accepts: numbers out of their range
// are null, and an AVI without sound has no audio tag or name.
TEST_F(CliHardCasesTest, HostileAndFuzzedFilesGiveDocumentsTheSchemaAccepts)
{
    const auto avi = [this](const std::string& name, auto change) {
        avibuilder::Avi a;
        change(a);
        return write(name, avibuilder::build(a));
    };
    const std::string streams80 = avi("streams80.avi", [](avibuilder::Avi& a) { a.streams = 0x80; });
    const std::string streamsFE = avi("streamsFE.avi", [](avibuilder::Avi& a) { a.streams = 0xFE; });
    const std::string negative = avi("negative.avi", [](avibuilder::Avi& a) {
        a.frames = 0x80000000u;
        a.width = 0xFFFFFFFFu;
    });
    const std::string silent = avi("silent.avi", [](avibuilder::Avi& a) {
        a.streams = 1;
        a.audioTag.reset();
    });
    std::string list = streams80 + '\n' + streamsFE + '\n' + negative + '\n' + silent + '\n';
    // Every seed of every corpus, the readers' and the others' alike: to the
    // checker each is a file like any other.
    for (const auto& corpus : std::filesystem::directory_iterator(std::string(KLIPPVY_SOURCE_DIR) + "/fuzz/corpus"))
        for (const auto& e : std::filesystem::directory_iterator(corpus.path()))
            list += e.path().string() + '\n';
    testsupport::writeFile(dir().file("lista.txt"), list);
    const Outcome r = run("--json --files-from " + quoted(dir().file("lista.txt")));
    testsupport::writeFile(dir().file("out.json"), r.out);
    const std::string validate =
        "/usr/bin/python3 -c 'import json, sys, jsonschema\n"
        "schema = json.load(open(sys.argv[1]))\n"
        "jsonschema.Draft202012Validator.check_schema(schema)\n"
        "jsonschema.Draft202012Validator(schema).validate(json.load(open(sys.argv[2], encoding=\"utf-8\")))' " +
        quoted(std::string(KLIPPVY_SOURCE_DIR) + "/docs/klippvy-check.schema.json") + " " + quoted(dir().file("out.json")) +
        " 2>" + quoted(dir().file("schema.txt"));
    EXPECT_EQ(std::system(validate.c_str()), 0) << testsupport::readFile(dir().file("schema.txt"));

    const nlohmann::json files = nlohmann::json::parse(r.out)["files"];
    ASSERT_GT(files.size(), 4u);
    for (int k : {0, 1}) {
        EXPECT_EQ(files[k]["AntalLjud"], nullptr) << files[k];
        EXPECT_EQ(files[k]["LjudTagg"], 85) << files[k];
    }
    EXPECT_EQ(files[2]["Langd"], nullptr) << files[2];
    EXPECT_EQ(files[2]["Bredd"], nullptr) << files[2];
    EXPECT_EQ(files[2]["Hojd"], 240) << files[2];
    EXPECT_EQ(files[3]["AntalLjud"], 0) << files[3];
    EXPECT_EQ(files[3]["LjudTagg"], nullptr) << files[3];
    EXPECT_EQ(files[3]["LjudNamn"], nullptr) << files[3];
    EXPECT_EQ(files[3]["Rad"][6], "Nej");
}

// With SIGPIPE ignored (as some callers start programs), a reader that has
// gone makes the first write fail: that ends the batch with one message,
// and the files after it are not checked (they would each say they are
// missing).
TEST_F(CliHardCasesTest, AReaderThatHasGoneEndsTheBatchAtTheFirstFailedWrite)
{
    std::vector<std::string> args = {KLIPPVY_CHECK, "", write("först.mp3", "ID3\x03")};
    for (int k = 0; k < 20; ++k)
        args.push_back(dir().file("saknas" + std::to_string(k) + ".avi"));
    const std::string err = dir().file("err.txt");
    for (const char* options : {"-j1", "-j4", "--json"}) {
        SCOPED_TRACE(options);
        args[1] = options;
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ::close(ends[0]);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(SIGPIPE, SIG_IGN);
            ::dup2(ends[1], 1);
            const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(errFd, 2);
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(ends[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(testsupport::readFile(err), "klippvy-check: kunde inte skriva på standard output\n");
    }
}

} // namespace
#endif
