// klippvy-check, the built program, run on a small batch: its text and JSON
// output, what goes to standard error, and its exit statuses.
#ifdef KLIPPVY_CHECK
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_fixture.h"
#include "avi_builder.h"
#include "pe_builder.h"

namespace fs = std::filesystem;

namespace {

struct CheckerRun {
    std::string out;
    std::string err;
    int status = -1;
};

class CliTest : public AppFixture {
protected:
    CliTest()
    {
        testsupport::writeFile(catalogue(), "[XVID]\nDesc=XviD MPEG-4\nDLL=xvidvfw.dll\nHomepage=https://xvid.example/\n"
                                          "[MJPG]\nDesc=Motion JPEG\n");
    }

    std::string catalogue() const { return dir().file("katalog.dat"); }

    // Runs the program. Standard output and error go to files that are read
    // back, unless another destination (a device) is named for them.
    CheckerRun runCheck(const std::string& args, const std::string& outTo = {}, const std::string& errTo = {},
                const std::string& inFrom = "/dev/null", const std::string& byEnvironment = {})
    {
        const std::string out = outTo.empty() ? dir().file("out.txt") : outTo;
        const std::string err = errTo.empty() ? dir().file("err.txt") : errTo;
        const std::string status = dir().file("status.txt");
        const std::string cmd = "LC_ALL=C " + byEnvironment + " '" + std::string(KLIPPVY_CHECK) + "' " + args + " >'" + out +
                                "' 2>'" + err + "' <'" + inFrom + "'; echo $? >'" + status + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return {outTo.empty() ? testsupport::readFile(out) : std::string(),
                errTo.empty() ? testsupport::readFile(err) : std::string(),
                std::atoi(testsupport::readFile(status).c_str())};
    }

    static std::string q(const std::string& path) { return "'" + path + "'"; }
    static std::string fixture(const char* name) { return std::string(KLIPPVY_FIXTURES) + "/" + name; }

    // A batch with an AVI named as MPEG, a missing file, an MPEG stream, a
    // code of zero bytes and a tab in a file name.
    void buildBatch()
    {
        fs::copy_file(fixture("mjpeg_pcm.avi"), aviAsMpg_);
        testsupport::writeFile(mpeg_, avibuilder::mpeg(50));
        testsupport::writeFile(tab_, "ID3\x03");
    }
    std::string batchArgs() const
    {
        return q(fixture("xvid_mp3.avi")) + " " + q(aviAsMpg_) + " " + q(missing_) + " " + q(mpeg_) + " " +
               q(fixture("rawvideo.avi")) + " " + q(tab_);
    }

    const std::string aviAsMpg_ = dir().file("film.mpg");
    const std::string missing_ = dir().file("saknas.avi");
    const std::string mpeg_ = dir().file("klipp.mpg");
    const std::string tab_ = dir().file("med\ttabb.mp3");
};

TEST_F(CliTest, TextOutputOneLinePerFileAndMessagesOnStandardError)
{
    buildBatch();
    const CheckerRun k = runCheck("--codecs " + q(catalogue()) + " " + batchArgs());
    const std::string tabRow = dir().file("med tabb.mp3");
    EXPECT_EQ(k.out, fixture("xvid_mp3.avi") + "\t11 KB\tXviD MPEG-4\t64 X 48\t\t25.000\tJa\n" +
                         aviAsMpg_ + "\t13 KB\tMotion JPEG\t64 X 48\t\t25.000\tJa\n" +
                         missing_ + "\t\tKan inte läsas\t\t\t\t\n" +
                         mpeg_ + "\t476 bytes\tMPEG Video\t352 X 288\t*00:00:02\t25.000\t\n" +
                         fixture("rawvideo.avi") + "\t24 KB\tOkänd CODEC [    ]\t64 X 48\t\t25.000\tNej\n" +
                         tabRow + "\t4 bytes\tMP3-ljud\t\t\t\t\n");
    // One line per message, each with the program's name; the tab in a name
    // is a space there too.
    EXPECT_EQ(k.err, "klippvy-check: Formatfel: Det verkar som om \"" + aviAsMpg_ +
                         "\" egentligen är en AVI-fil! Bara så att du vet!\n"
                         "klippvy-check: Kan inte öppna filen \"" + missing_ + "\": filen finns inte\n");
    EXPECT_EQ(k.status, 1);

    // --quiet keeps the error and leaves out the notice.
    const CheckerRun quiet = runCheck("-q --codecs " + q(catalogue()) + " " + batchArgs());
    EXPECT_EQ(quiet.out, k.out);
    EXPECT_EQ(quiet.err, "klippvy-check: Kan inte öppna filen \"" + missing_ + "\": filen finns inte\n");
    EXPECT_EQ(quiet.status, 1);
}

TEST_F(CliTest, JsonKeepsTheTextsAndGivesTheRecord)
{
    buildBatch();
    const CheckerRun k = runCheck("--json --codecs " + q(catalogue()) + " " + batchArgs());
    EXPECT_EQ(k.status, 1);
    const auto document = nlohmann::json::parse(k.out);
    EXPECT_EQ(document["format_version"], 1);
    EXPECT_EQ(document["program"], "klippvy-check");
    const auto& j = document["files"];
    ASSERT_TRUE(j.is_array());
    ASSERT_EQ(j.size(), 6u);

    const auto& xvid = j[0];
    EXPECT_EQ(xvid["FilNamn"], fixture("xvid_mp3.avi"));
    EXPECT_EQ(xvid["Rad"], (std::vector<std::string>{fixture("xvid_mp3.avi"), "11 KB", "XviD MPEG-4", "64 X 48", "",
                                                      "25.000", "Ja"}));
    EXPECT_EQ(xvid["Storlek"], fs::file_size(fixture("xvid_mp3.avi")));
    EXPECT_EQ(xvid["Codec"], "XviD MPEG-4");
    EXPECT_EQ(xvid["AntalLjud"], 1);
    EXPECT_EQ(xvid["Bredd"], 64);
    EXPECT_EQ(xvid["Hojd"], 48);
    EXPECT_EQ(xvid["Fps"], 25.0);
    EXPECT_TRUE(xvid["Langd"].is_null());
    EXPECT_EQ(xvid["Frames"], 6);
    EXPECT_EQ(xvid["LjudTagg"], 85);
    EXPECT_EQ(xvid["LjudNamn"], "MPEG Layer 3");
    EXPECT_TRUE(xvid["error"].is_null());
    EXPECT_TRUE(xvid["FilNamn_hex"].is_null());

    // The file that could not be read: its error, and nothing known.
    const auto& missing = j[2];
    EXPECT_EQ(missing["Rad"], (std::vector<std::string>{missing_, "", "Kan inte läsas", "", "", "", ""}));
    EXPECT_EQ(missing["Codec"], "Kan inte läsas");
    EXPECT_EQ(missing["error"], "Kan inte öppna filen \"" + missing_ + "\": filen finns inte");
    for (const char* number : {"Storlek", "AntalLjud", "Bredd", "Hojd", "Fps", "Langd", "Frames", "LjudTagg"})
        EXPECT_TRUE(missing[number].is_null()) << number;

    EXPECT_EQ(j[3]["Rad"][4], "*00:00:02");
    EXPECT_EQ(j[3]["Frames"], 50);
    EXPECT_EQ(j[3]["Langd"], 2);
    EXPECT_TRUE(j[3]["LjudTagg"].is_null());
    EXPECT_TRUE(j[3]["AntalLjud"].is_null());
    // Texts as they are: zero characters and tabs kept.
    EXPECT_EQ(j[4]["Codec"], "Okänd CODEC [" + std::string(4, '\0') + "]");
    EXPECT_EQ(j[5]["Rad"][0], tab_);
    for (const auto& fileEntry : j)
        EXPECT_EQ(fileEntry.size(), 19u) << fileEntry.dump();
}

TEST_F(CliTest, JsonKeepsTheBytesOfANameThatIsNotUtf8)
{
    // "låt" in Latin-1, with a lone continuation byte and the bytes of an
    // encoded surrogate: the text has U+FFFD for them, the hex key the bytes.
    const std::string fileName = dir().file("l\xE5t\x80\xED\xB3\xA5.mp3");
    testsupport::writeFile(fileName, "ID3\x03");
    const CheckerRun k = runCheck("--json " + q(fileName));
    EXPECT_EQ(k.status, 0);
    const auto j = nlohmann::json::parse(k.out)["files"].at(0);
    const std::string hex = j["FilNamn_hex"];
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    EXPECT_EQ(bytes, fileName);
    const std::string text = j["FilNamn"];
    EXPECT_EQ(text.substr(0, dir().file("l").size()), dir().file("l"));
    EXPECT_NE(text.find("\xEF\xBF\xBDt"), std::string::npos) << text;
    EXPECT_EQ(j["Rad"][0], text);
    EXPECT_EQ(j["Rad"][2], "MP3-ljud");
}

// The documented schema, checked by a JSON Schema validator against output
// that holds every kind of value: rows of each format, an unreadable file,
// a name that is not UTF-8 and codes with zero bytes.
TEST_F(CliTest, JsonFollowsTheDocumentedSchema)
{
    buildBatch();
    testsupport::writeFile(dir().file("l\xE5t.mp3"), "ID3\x03");
    // The fixtures as find -print0 lists them.
    std::string all;
    for (const auto& e : fs::directory_iterator(KLIPPVY_FIXTURES))
        all += e.path().string() + std::string(1, '\0');
    testsupport::writeFile(dir().file("filer.txt"), all);
    const CheckerRun k = runCheck("--json " + batchArgs() + " " + q(dir().file("l\xE5t.mp3")) + " --files-from - -0", {}, {},
                          dir().file("filer.txt"));
    EXPECT_EQ(k.status, 1);
    EXPECT_EQ(nlohmann::json::parse(k.out)["files"].size(), 7u + std::distance(fs::directory_iterator(KLIPPVY_FIXTURES),
                                                                               fs::directory_iterator()));
    testsupport::writeFile(dir().file("out.json"), k.out);
    const std::string validate =
        "/usr/bin/python3 -c 'import json, sys, jsonschema\n"
        "schema = json.load(open(sys.argv[1]))\n"
        "jsonschema.Draft202012Validator.check_schema(schema)\n"
        "jsonschema.Draft202012Validator(schema).validate(json.load(open(sys.argv[2], encoding=\"utf-8\")))' " +
        q(std::string(KLIPPVY_SOURCE_DIR) + "/docs/klippvy-check.schema.json") + " " + q(dir().file("out.json")) +
        " 2>" + q(dir().file("schema.txt"));
    EXPECT_EQ(std::system(validate.c_str()), 0) << testsupport::readFile(dir().file("schema.txt"));

    // The validator is not taken on trust: a row with -1 for an unknown
    // number, as the record holds it, is refused.
    auto error = nlohmann::json::parse(k.out);
    error["files"][0]["LjudTagg"] = -1;
    testsupport::writeFile(dir().file("out.json"), error.dump());
    EXPECT_NE(std::system(validate.c_str()), 0);
}

// Several threads give what one gives: the same rows, messages, errors and
// status, in the order given.
TEST_F(CliTest, ParallelBatchesGiveWhatOneAfterTheOtherGives)
{
    buildBatch();
    std::string files;
    for (int i = 0; i < 4; ++i)
        files += " " + batchArgs();
    for (const auto& e : fs::directory_iterator(KLIPPVY_FIXTURES))
        files += " " + q(e.path().string());
    for (const char* set : {"", "--json ", "--no-length "}) {
        const CheckerRun single = runCheck(std::string("-j 1 ") + set + "--codecs " + q(catalogue()) + files);
        EXPECT_EQ(single.status, 1);
        for (const char* jobs : {"-j 3 ", "-j 64 ", ""}) {
            const CheckerRun several = runCheck(jobs + std::string(set) + "--codecs " + q(catalogue()) + files);
            EXPECT_EQ(several.out, single.out) << jobs << set;
            EXPECT_EQ(several.err, single.err) << jobs << set;
            EXPECT_EQ(several.status, single.status) << jobs << set;
        }
    }
}

TEST_F(CliTest, NoLengthStopsTheMpegScanAtTheFirstHeader)
{
    testsupport::writeFile(mpeg_, avibuilder::mpeg(50));
    const CheckerRun withLength = runCheck(q(mpeg_));
    const CheckerRun without = runCheck("--no-length " + q(mpeg_));
    EXPECT_EQ(withLength.out, mpeg_ + "\t476 bytes\tMPEG Video\t352 X 288\t*00:00:02\t25.000\t\n");
    EXPECT_EQ(without.out, mpeg_ + "\t476 bytes\tMPEG Video\t352 X 288\t\t25.000\t\n");
    EXPECT_EQ(withLength.status, 0);
    EXPECT_EQ(without.status, 0);
    EXPECT_EQ(without.err, "");
}

TEST_F(CliTest, CatalogueBesideTheExecutableByDefault)
{
    const CheckerRun k = runCheck(q(fixture("xvid_mp3.avi")));
    EXPECT_EQ(k.status, 0);
    EXPECT_EQ(k.out.find("Okänd CODEC"), std::string::npos) << k.out;
}

// A copy of the program in a folder of its own, as an installation lays it
// out: the codec list beside it wins, then the one in ../share/klippvy/; with
// neither it says so and checks nothing, rather than calling every codec
// unknown.
TEST_F(CliTest, CatalogueOfAnInstallationOrAMessageWhenThereIsNone)
{
    const fs::path bin = dir().path() / "inst" / "bin";
    const fs::path data = dir().path() / "inst" / "share" / "klippvy";
    fs::create_directories(bin);
    fs::create_directories(data);
    const fs::path program = bin / "klippvy-check";
    fs::copy_file(KLIPPVY_CHECK, program);
    const auto runCopy = [&] {
        const std::string cmd = "LC_ALL=C " + q(program.string()) + " " + q(fixture("xvid_mp3.avi")) + " >" +
                                q(dir().file("out.txt")) + " 2>" + q(dir().file("err.txt"));
        const int status = std::system(cmd.c_str());
        return CheckerRun{testsupport::readFile(dir().file("out.txt")), testsupport::readFile(dir().file("err.txt")),
                       WEXITSTATUS(status)};
    };

    const CheckerRun none = runCopy();
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "klippvy-check: Hittar inte codec-listan Codecs.dat, varken i \"" + bin.string() +
                             "/\" eller i \"" + bin.string() + "/../share/klippvy/\". AVI-filernas CODEC kan bara "
                             "namnges efter de installerade codec-drivrutinerna.\n");

    testsupport::writeFile((data / "codecs.DAT").string(), "[XVID]\nDesc=Installerad lista\n");
    const CheckerRun installed = runCopy();
    EXPECT_EQ(installed.status, 0) << installed.err;
    EXPECT_NE(installed.out.find("\tInstallerad lista\t"), std::string::npos) << installed.out;

    testsupport::writeFile((bin / "Codecs.dat").string(), "[XVID]\nDesc=Listan bredvid\n");
    EXPECT_NE(runCopy().out.find("\tListan bredvid\t"), std::string::npos);
}

// An executable whose real path is longer than the system takes, reached
// through a symbolic link: the catalogue is still the one beside it, not one
// in the working directory or none.
TEST_F(CliTest, CatalogueBesideTheExecutableWhoseRealPathIsVeryLong)
{
    std::string half;
    for (int i = 0; i < 9; ++i)
        half += std::string(250, 'd') + "/";
    const fs::path real = dir().path() / "a" / half;
    fs::create_directories(real);
    fs::create_directory_symlink(real, dir().path() / "l");
    const fs::path beside = dir().path() / "l" / half;
    fs::create_directories(beside);
    // Removed through the link: by its real path it is too long to remove.
    struct Cleaned {
        fs::path p;
        ~Cleaned() { fs::remove_all(p); }
    } cleaned{dir().path() / "l" / std::string(250, 'd')};
    ASSERT_GT((real / half).string().size(), 4096u) << "the real path of the program";

    const fs::path program = beside / "klippvy-check";
    std::error_code ec;
    fs::create_hard_link(KLIPPVY_CHECK, program, ec);
    if (ec)
        fs::copy_file(KLIPPVY_CHECK, program);
    testsupport::writeFile((beside / "Codecs.dat").string(), "[XVID]\nDesc=Listan bredvid\n");

    const std::string out = dir().file("out.txt");
    const std::string cmd = "LC_ALL=C " + q(program.string()) + " " + q(fixture("xvid_mp3.avi")) + " >" + q(out) +
                            " 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_NE(testsupport::readFile(out).find("\tListan bredvid\t"), std::string::npos) << testsupport::readFile(out);
}

// The window's settings are no concern of the checker: a stored value of the
// wrong type, which stops the window's start-up, costs it nothing.
TEST_F(CliTest, TheWindowsSettingsDoNotChangeTheRows)
{
    testsupport::writeFile(prefix() + "/system.reg",
                           "WINE REGISTRY Version 2\n\n[Software\\\\Kanalgrus\\\\Klippvu] 1\n\"CheckMPEG\"=\"1\"\n");
    const CheckerRun k = runCheck("--codecs " + q(catalogue()) + " " + q(fixture("xvid_mp3.avi")));
    EXPECT_EQ(k.status, 0) << k.err;
    EXPECT_EQ(k.err, "");
    EXPECT_NE(k.out.find("\tXviD MPEG-4\t"), std::string::npos) << k.out;
}

// A catalogue that could not be built in full gives rows without the
// names it lacks: they are printed, the reason is told, and the status says
// that something went wrong.
TEST_F(CliTest, ACatalogueBuiltOnlyInPartIsNoSuccess)
{
    struct Case {
        const char* what;
        std::string systemReg;
        std::string list;   // the codec list, when not the fixture's own
        std::string error;
    };
    const std::string vfw = "[System\\\\CurrentControlSet\\\\Control\\\\MediaResources\\\\icm\\\\vidc.XVID] 1\n";
    const std::vector<Case> cases = {
        {"a number for a name", vfw + "\"FriendlyName\"=dword:00000001\n", {}, "av typen REG_DWORD"},
        {"binary data for the driver", vfw + "\"Driver\"=hex:01,02\n", {}, "av typen REG_BINARY"},
        {"the codec past the list's limit", {}, std::string(9u << 20, '\n') + "[XVID]\nDesc=XviD MPEG-4\n",
         "större än 8 MB"},
    };
    for (const Case& f : cases) {
        SCOPED_TRACE(f.what);
        testsupport::writeFile(prefix() + "/system.reg", "WINE REGISTRY Version 2\n\n" + f.systemReg);
        const std::string list = f.list.empty() ? catalogue() : dir().file("stor.dat");
        if (!f.list.empty())
            testsupport::writeFile(list, f.list);
        const CheckerRun k = runCheck("--codecs " + q(list) + " " + q(fixture("xvid_mp3.avi")) + " " +
                              q(fixture("rawvideo.avi")));
        EXPECT_EQ(k.status, 1);
        EXPECT_NE(k.err.find(f.error), std::string::npos) << k.err;
        EXPECT_EQ(k.out.find("XviD MPEG-4"), std::string::npos) << k.out;
        EXPECT_NE(k.out.find(fixture("rawvideo.avi") + "\t24 KB\tOkänd CODEC [    ]"), std::string::npos) << k.out;
    }
}

// The codec catalogue is built when a film first needs a codec's name: a run
// of films that name none reads no registry, and what the build tells comes
// before everything of the first file that needed it, one by one and on
// several threads alike.
TEST_F(CliTest, TheCatalogueIsBuiltForTheFirstFilmThatNeedsIt)
{
    testsupport::writeFile(prefix() + "/system.reg",
                           "WINE REGISTRY Version 2\n\n[System\\\\CurrentControlSet\\\\Control\\\\MediaResources\\\\icm\\\\"
                           "vidc.XVID] 1\n\"FriendlyName\"=dword:00000001\n");
    buildBatch();
    for (const char* jobs : {"-j 1 ", "-j 4 "}) {
        SCOPED_TRACE(jobs);
        const CheckerRun none = runCheck(jobs + std::string("--codecs ") + q(catalogue()) + " " + q(mpeg_) + " " + q(tab_));
        EXPECT_EQ(none.err, "");
        EXPECT_EQ(none.status, 0);

        const CheckerRun some = runCheck(jobs + std::string("--codecs ") + q(catalogue()) + " " + q(mpeg_) + " " +
                                         q(aviAsMpg_) + " " + q(fixture("xvid_mp3.avi")));
        const std::size_t error = some.err.find("av typen REG_DWORD");
        ASSERT_NE(error, std::string::npos) << some.err;
        EXPECT_EQ(some.err.find("av typen REG_DWORD", error + 1), std::string::npos) << "told once: " << some.err;
        EXPECT_LT(error, some.err.find("Formatfel")) << some.err;
        EXPECT_EQ(some.status, 1);
    }
}

TEST_F(CliTest, InfoPrintsTheCodecDialogPerFilmWithAnEntry)
{
    const std::string system32 = prefix() + "/drive_c/windows/system32/";
    testsupport::writeFile(system32 + "xvidvfw.dll", pebuilder::peFile());
    const std::string tabAvi = dir().file("med\ttabb.avi");
    fs::copy_file(fixture("xvid_mp3.avi"), tabAvi);
    const CheckerRun k = runCheck("--info --no-length --codecs " + q(catalogue()) + " " + q(tabAvi) + " " +
                          q(fixture("rawvideo.avi")) + " " + q(fixture("mjpeg_pcm.avi")));
    EXPECT_EQ(k.out, "Fil: " + dir().file("med tabb.avi") + "\n"
                     "Codec: XviD MPEG-4  (FourCC-id: XVID)\n"
                     "Status: Finns installerad på datorn  (" + system32 + "xvidvfw.dll)\n"
                     "Version: 1.2.3.4\n"
                     "Hemsida: https://xvid.example/\n"
                     "Ljudströmmar: 1\n"
                     "Frames: 6\n"
                     "LjudCodec: MPEG Layer 3\n"
                     "\n"
                     "Fil: " + fixture("mjpeg_pcm.avi") + "\n"
                     "Codec: Motion JPEG  (FourCC-id: MJPG)\n"
                     "Status: Finns INTE installerad på datorn  (" + system32 + "Unknown)\n"
                     "Version: \n"
                     "Hemsida: Unknown\n"
                     "Ljudströmmar: 1\n"
                     "Frames: 2\n"
                     "LjudCodec: PCM\n");
    // The uncompressed film's codec text names no entry: one line says so,
    // also with --quiet, and the status is 1.
    const std::string noEntry = "klippvy-check: " + fixture("rawvideo.avi") +
                                ": Ingen CODEC-info funnen! \"Okänd CODEC [    ]\" finns inte i codec-katalogen\n";
    EXPECT_EQ(k.err, noEntry);
    EXPECT_EQ(k.status, 1);
    const CheckerRun quiet = runCheck("--info --quiet --codecs " + q(catalogue()) + " " + q(fixture("rawvideo.avi")));
    EXPECT_EQ(quiet.err, noEntry);
    EXPECT_EQ(quiet.status, 1);

    pebuilder::PeOptions withoutVersion;
    withoutVersion.withVersion = false;
    testsupport::writeFile(system32 + "xvidvfw.dll", pebuilder::peFile(withoutVersion));
    const CheckerRun without = runCheck("--info --codecs " + q(catalogue()) + " " + q(fixture("xvid_mp3.avi")));
    EXPECT_NE(without.out.find("\nVersion: Filen innehåller ingen versionsinfo!\n"), std::string::npos) << without.out;
    EXPECT_EQ(without.err, "");
    EXPECT_EQ(without.status, 0);
}

TEST_F(CliTest, UsageErrorsAreSwedishAndExitWithTwo)
{
    const std::string avi = q(fixture("xvid_mp3.avi"));
    const struct {
        std::string args;
        std::string error;
    } error[] = {
        {"", "inga filer att kontrollera"},
        {"--bogus " + avi, "okänd flagga \"--bogus\""},
        {"-x " + avi, "okänd flagga \"-x\""},
        {"--json=ja " + avi, "--json tar inget värde"},
        {"--codecs " + q(dir().file("ingen.dat")) + " " + avi, "Kan inte öppna filen"},
        // A codec list that exists but cannot be read is not taken as empty.
        {"--codecs /dev/null " + avi, "/dev/null"},
        {"--codecs " + q(dir().path().string()) + " " + avi, dir().path().string()},
        {"--codecs", "--codecs behöver ett värde"},
        {"--info --json " + avi, "--info och --json kan inte användas samtidigt"},
        {"-j 0 " + avi, "antalet jobb ska vara ett heltal från 1 till"},
        {"-jx " + avi, "inte \"x\""},
        {"--jobs=2k " + avi, "inte \"2k\""},
        {"-0 " + avi, "-0 gäller listor från --files-from"},
        {"--files-from " + q(dir().file("ingen.txt")), "Kan inte öppna filen \"" + dir().file("ingen.txt")},
        {"--files-from " + q(dir().path().string()), "Kan inte läsa filen"},
    };
    for (const auto& c : error) {
        const CheckerRun k = runCheck(c.args);
        EXPECT_EQ(k.status, 2) << c.args;
        EXPECT_EQ(k.out, "") << c.args;
        EXPECT_NE(k.err.find(c.error), std::string::npos) << c.args << ": " << k.err;
        if (c.args.find("--files-from") == std::string::npos) {
            EXPECT_NE(k.err.find("\nklippvy-check: Användning: klippvy-check"), std::string::npos) << c.args;
        }
        std::size_t start = 0;
        for (std::size_t end; (end = k.err.find('\n', start)) != std::string::npos; start = end + 1)
            EXPECT_EQ(k.err.compare(start, 15, "klippvy-check: "), 0) << k.err.substr(start, end - start);
    }
}

TEST_F(CliTest, HelpFitsEightyColumnsAndVersionComesFromTheProject)
{
    const CheckerRun help = runCheck("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* flag : {"--recursive", "--files-from", "--null", "--jobs", "--no-length", "--json", "--info",
                               "--codecs", "--quiet", "--version", "--help"})
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
    std::size_t start = 0;
    for (std::size_t end; (end = help.out.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string row = help.out.substr(start, end - start);
        std::size_t columns = 0;
        for (const char c : row)
            columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        EXPECT_LE(columns, 80u) << row;
    }
    EXPECT_EQ(runCheck("-h").out, help.out);

    const CheckerRun version = runCheck("--version");
    EXPECT_EQ(version.out, "klippvy-check 0.2\n");
    EXPECT_EQ(version.status, 0);

    // Output that cannot be written is a failure, whatever was asked for.
    for (const char* flags : {"", "--json ", "--info ", "--help ", "--version "}) {
        const CheckerRun k = runCheck(flags + q(fixture("xvid_mp3.avi")), "/dev/full");
        EXPECT_EQ(k.status, 1) << flags;
        EXPECT_NE(k.err.find("klippvy-check: kunde inte skriva på standard output"), std::string::npos)
            << flags << ": " << k.err;
    }
}

// A name's control characters reach neither the rows nor the messages, so a
// name cannot retitle or clear the terminal.
TEST_F(CliTest, ControlCharactersOfANameAreCleanedFromMessages)
{
    const std::string fileName = dir().file("a\033]0;titel\007b\033[2J\302\233c.avi");
    const CheckerRun k = runCheck(q(fileName));
    EXPECT_EQ(k.status, 1);
    EXPECT_EQ(k.err, "klippvy-check: Kan inte öppna filen \"" + dir().file("a ]0;titel b [2J c.avi") +
                         "\": filen finns inte\n");
    EXPECT_EQ(k.out.find('\033'), std::string::npos);

    // The warning of a broken line in a Wine prefix whose path holds them.
    const std::string prefix = dir().file("wine\033[2J");
    fs::create_directories(prefix);
    testsupport::writeFile(prefix + "/system.reg",
                           "WINE REGISTRY Version 2\n\n[System\\\\CurrentControlSet\\\\Control\\\\MediaResources\\\\icm] 1\n"
                           "\"a\"=trasig\n");
    const CheckerRun warning = runCheck("--codecs " + q(catalogue()) + " " + q(fixture("xvid_mp3.avi")), {}, {}, "/dev/null",
                                "WINEPREFIX=" + q(prefix));
    EXPECT_EQ(warning.err.rfind("klippvy-check: Registerfilen \"" + dir().file("wine [2J") + "/system.reg\"", 0), 0u)
        << warning.err;
    EXPECT_EQ(warning.err.find('\033'), std::string::npos) << warning.err;
}

// Folders with -r: the regular files beneath, each folder in name order, a
// subfolder where its name falls; no links to folders followed, no pipes.
TEST_F(CliTest, RecursiveTakesTheFilesBeneathAFolderInNameOrder)
{
    const fs::path root = dir().path() / "filmer";
    fs::create_directories(root / "b" / "inre");
    fs::create_directories(root / "tom");
    testsupport::writeFile((root / "c.mp3").string(), "ID3\x03");
    testsupport::writeFile((root / "a.mp3").string(), "ID3\x03");
    testsupport::writeFile((root / "b" / "inre" / "z.mp3").string(), "ID3\x03");
    testsupport::writeFile((root / "B.mp3").string(), "ID3\x03");
    fs::create_directory_symlink(root / "b", root / "länk");
    fs::create_symlink(root / "a.mp3", root / "d.mp3");
    ASSERT_EQ(::mkfifo((root / "fifo.mp3").c_str(), 0600), 0);

    const CheckerRun k = runCheck("-r " + q(root.string() + "/") + " " + q(fixture("xvid_mp3.avi")));
    EXPECT_EQ(k.status, 0) << k.err;
    std::vector<std::string> fileName;
    std::size_t start = 0;
    for (std::size_t end; (end = k.out.find('\n', start)) != std::string::npos; start = end + 1)
        fileName.push_back(k.out.substr(start, k.out.find('\t', start) - start));
    const std::string r = root.string() + "/";
    EXPECT_EQ(fileName, (std::vector<std::string>{r + "B.mp3", r + "a.mp3", r + "b/inre/z.mp3", r + "c.mp3", r + "d.mp3",
                                               fixture("xvid_mp3.avi")}));

    // Without -r a folder is a file that cannot be read, as before.
    const CheckerRun without = runCheck(q(root.string()));
    EXPECT_EQ(without.status, 1);
    EXPECT_EQ(without.out, root.string() + "\t\tKan inte läsas\t\t\t\t\n");
    EXPECT_NE(without.err.find("klippvy-check: "), std::string::npos);
}

// Names from a list, from a file or standard input, one per line or
// separated by NUL characters, in order with the names of the command line.
TEST_F(CliTest, FilesFromAListOnePerLineOrNulSeparated)
{
    const std::string odd = write("rad\nbrytning.mp3", "ID3\x03");
    const std::string ordinary = write("vanlig.mp3", "ID3\x03");
    const std::string avi = fixture("xvid_mp3.avi");
    testsupport::writeFile(dir().file("nul.txt"), odd + std::string(1, '\0') + ordinary + std::string(1, '\0'));
    testsupport::writeFile(dir().file("rader.txt"), ordinary + "\n\n" + avi + "\n");

    const CheckerRun nul = runCheck("--files-from - -0 --json", {}, {}, dir().file("nul.txt"));
    EXPECT_EQ(nul.status, 0) << nul.err;
    const auto files = nlohmann::json::parse(nul.out)["files"];
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0]["FilNamn"], odd);
    EXPECT_EQ(files[1]["FilNamn"], ordinary);

    const CheckerRun rows = runCheck("--codecs " + q(catalogue()) + " " + q(ordinary) + " --files-from " + q(dir().file("rader.txt")) + " " + q(avi));
    EXPECT_EQ(rows.status, 0) << rows.err;
    EXPECT_EQ(rows.out, ordinary + "\t4 bytes\tMP3-ljud\t\t\t\t\n" + ordinary + "\t4 bytes\tMP3-ljud\t\t\t\t\n" + avi +
                             "\t11 KB\tXviD MPEG-4\t64 X 48\t\t25.000\tJa\n" + avi +
                             "\t11 KB\tXviD MPEG-4\t64 X 48\t\t25.000\tJa\n");
}

// What a terminal of the given width shows after the bytes: every cell that
// was written and not erased. Knows carriage return, line feed, "erase to
// the end of the line" and the automatic wrap at the right edge (on, unless
// turned off by ESC [ ? 7 l).
std::vector<std::string> terminalScreen(const std::string& bytes, std::size_t width)
{
    std::map<std::size_t, std::string> rows;
    std::size_t row = 0;
    std::size_t column = 0;
    bool lineBreak = true;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\033' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            const std::size_t end = bytes.find_first_not_of("0123456789;?", i + 2);
            if (end == std::string::npos)
                break;
            const std::string param = bytes.substr(i + 2, end - i - 2);
            if (bytes[end] == 'K')
                rows[row].resize(std::min(rows[row].size(), column));
            else if (param == "?7" && (bytes[end] == 'l' || bytes[end] == 'h'))
                lineBreak = bytes[end] == 'h';
            i = end;
        } else if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            ++row;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            if (column == width) {
                if (lineBreak) {
                    ++row;
                    column = 0;
                } else {
                    column = width - 1;
                }
            }
            std::string& r = rows[row];
            if (r.size() <= column)
                r.resize(column + 1, ' ');
            r[column++] = c;
        }
    }
    std::vector<std::string> visible;
    for (const auto& [nr, text] : rows)
        if (text.find_first_not_of(' ') != std::string::npos)
            visible.push_back(text);
    return visible;
}

// Reads what a program writes to a terminal while it runs, so that it never
// waits on a full terminal buffer (a long scan writes many progress lines).
class TerminalDrain {
public:
    explicit TerminalDrain(int master) : master_(master), thread_([this] { run(); }) {}
    ~TerminalDrain() { finish(); }
    TerminalDrain(const TerminalDrain&) = delete;
    TerminalDrain& operator=(const TerminalDrain&) = delete;

    // What was written, once the program has ended.
    std::string take()
    {
        finish();
        return text_;
    }

private:
    // Once the program has ended, what it wrote last can still be on its way
    // through the terminal: reading stops only after a tenth of a second
    // without anything more.
    void run()
    {
        for (;;) {
            const bool last = done_;
            pollfd ready{master_, POLLIN, 0};
            if (::poll(&ready, 1, last ? 100 : 20) <= 0) {
                if (last)
                    break;
                continue;
            }
            char buf[4096];
            for (ssize_t n; (n = ::read(master_, buf, sizeof buf)) > 0;)
                text_.append(buf, static_cast<std::size_t>(n));
        }
    }
    void finish()
    {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
    }

    int master_;
    std::atomic<bool> done_{false};
    std::string text_;
    std::thread thread_;
};

TEST_F(CliTest, ProgressLineOnATerminalIsGoneWhenTheFileIsDone)
{
    // A film whose name is wider than the terminal, long enough to scan for
    // a few progress lines: a header and four gigabytes of holes, out of the
    // page cache before and after each run (holes read from the cache go by
    // too fast for a progress line, and they weigh on the machine). A fast
    // machine reads a gigabyte of holes in under 0.2 s, and on two threads
    // the first line comes two polls of 0.1 s after the scan begins.
    const std::string film = dir().file(std::string(100, 'a') + ".mpg");
    testsupport::writeFile(film, avibuilder::mpeg(1));
    fs::resize_file(film, std::uintmax_t{1} << 32);
    const auto outOfCache = [&film] {
        const int fd = ::open(film.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    };

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        GTEST_SKIP() << "no pseudo-terminal";
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string terminal = ::ptsname(master);
    // Held open here too, so the terminal is not hung up when the program
    // closes it and what it wrote stays readable.
    const int slave = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    // One after the other, and on two threads while the next row waits for
    // the long scan.
    for (const std::string jobs : {"-j 1 ", "-j 2 "}) {
        outOfCache();
        TerminalDrain drain(master);
        const CheckerRun k = runCheck(jobs + q(film) + " " + q(fixture("mpeg1_352x288_25.m1v")), {}, terminal, "/dev/null",
                              "TERM=xterm");
        EXPECT_EQ(k.status, 0);
        const std::string written = drain.take();
        outOfCache();
        ASSERT_NE(written.find(" %"), std::string::npos) << jobs << "no progress line was shown";
        // It says which file of how many it is on.
        EXPECT_NE(written.find(" % [1/2] " + film.substr(0, 20)), std::string::npos) << jobs << written;
        EXPECT_EQ(terminalScreen(written, 80), std::vector<std::string>{}) << jobs << written;
    }

    // Not on a dumb terminal, and not when asked to be quiet.
    fs::resize_file(film, std::uintmax_t{1} << 30);
    for (const char* how : {"TERM=dumb", "-q"}) {
        const bool byEnvironment = std::string(how).starts_with("TERM");
        outOfCache();
        TerminalDrain drain(master);
        const CheckerRun quiet = runCheck((byEnvironment ? "" : std::string(how) + " ") + q(film), {}, terminal, "/dev/null",
                                 byEnvironment ? how : "TERM=xterm");
        EXPECT_EQ(quiet.status, 0) << how;
        EXPECT_EQ(drain.take(), "") << how;
    }
    outOfCache();
    ::close(slave);
    ::close(master);
}

// Interrupted while the progress line shows, the program erases it before
// it ends of the interruption, as a program without a progress line would.
TEST_F(CliTest, AnInterruptErasesTheProgressLine)
{
    const std::string film = dir().file("lang.mpg");
    testsupport::writeFile(film, avibuilder::mpeg(1));
    fs::resize_file(film, std::uintmax_t{1} << 34);
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        GTEST_SKIP() << "no pseudo-terminal";
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string terminal = ::ptsname(master);
    const int slave = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(slave, 2);
        const int none = ::open("/dev/null", O_RDWR);
        ::dup2(none, 0);
        ::dup2(none, 1);
        ::setenv("TERM", "xterm", 1);
        ::execl(KLIPPVY_CHECK, KLIPPVY_CHECK, "-j", "1", film.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string written;
    const auto drain = [&](int milliseconds) {
        pollfd ready{master, POLLIN, 0};
        while (::poll(&ready, 1, milliseconds) > 0) {
            char buf[4096];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0)
                break;
            written.append(buf, static_cast<std::size_t>(n));
        }
    };
    for (int k = 0; k < 200 && written.find(" %") == std::string::npos; ++k)
        drain(100);
    ::kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    drain(100);
    ::close(slave);
    ::close(master);
    ASSERT_NE(written.find(" %"), std::string::npos) << "no progress line was shown";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_EQ(terminalScreen(written, 80), std::vector<std::string>{}) << written;
}

} // namespace
#endif
