// klippvy-check, the built program, run on a small batch: its text and JSON
// output, what goes to standard error, and its exit statuses.
#ifdef KLIPPVY_CHECK
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_fixture.h"
#include "avi_builder.h"
#include "pe_builder.h"

namespace fs = std::filesystem;

namespace {

struct Korning {
    std::string out;
    std::string err;
    int status = -1;
};

class CliTest : public AppFixture {
protected:
    CliTest()
    {
        testsupport::writeFile(katalog(), "[XVID]\nDesc=XviD MPEG-4\nDLL=xvidvfw.dll\nHomepage=https://xvid.example/\n"
                                          "[MJPG]\nDesc=Motion JPEG\n");
    }

    std::string katalog() const { return dir().file("katalog.dat"); }

    // Runs the program. Standard output and error go to files that are read
    // back, unless another destination (a device) is named for them.
    Korning kor(const std::string& args, const std::string& outTill = {}, const std::string& errTill = {})
    {
        const std::string out = outTill.empty() ? dir().file("out.txt") : outTill;
        const std::string err = errTill.empty() ? dir().file("err.txt") : errTill;
        const std::string status = dir().file("status.txt");
        const std::string cmd = "LC_ALL=C '" + std::string(KLIPPVY_CHECK) + "' " + args + " >'" + out + "' 2>'" + err +
                                "' </dev/null; echo $? >'" + status + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return {outTill.empty() ? testsupport::readFile(out) : std::string(),
                errTill.empty() ? testsupport::readFile(err) : std::string(),
                std::atoi(testsupport::readFile(status).c_str())};
    }

    static std::string q(const std::string& path) { return "'" + path + "'"; }
    static std::string fixture(const char* name) { return std::string(KLIPPVY_FIXTURES) + "/" + name; }

    // A batch with an AVI named as MPEG, a missing file, an MPEG stream, a
    // code of zero bytes and a tab in a file name.
    void byggBatch()
    {
        fs::copy_file(fixture("mjpeg_pcm.avi"), aviSomMpg_);
        testsupport::writeFile(mpeg_, avibuilder::mpeg(50));
        testsupport::writeFile(tabb_, "ID3\x03");
    }
    std::string batchArgs() const
    {
        return q(fixture("xvid_mp3.avi")) + " " + q(aviSomMpg_) + " " + q(saknas_) + " " + q(mpeg_) + " " +
               q(fixture("rawvideo.avi")) + " " + q(tabb_);
    }

    const std::string aviSomMpg_ = dir().file("film.mpg");
    const std::string saknas_ = dir().file("saknas.avi");
    const std::string mpeg_ = dir().file("klipp.mpg");
    const std::string tabb_ = dir().file("med\ttabb.mp3");
};

TEST_F(CliTest, TextOutputOneLinePerFileAndMessagesOnStandardError)
{
    byggBatch();
    const Korning k = kor("--codecs " + q(katalog()) + " " + batchArgs());
    const std::string tabbRad = dir().file("med tabb.mp3");
    EXPECT_EQ(k.out, fixture("xvid_mp3.avi") + "\t11 KB\tXviD MPEG-4\t64 X 48\t\t25.000\tJa\n" +
                         aviSomMpg_ + "\t13 KB\tMotion JPEG\t64 X 48\t\t25.000\tJa\n" +
                         saknas_ + "\t\tKan inte läsas\t\t\t\t\n" +
                         mpeg_ + "\t476 bytes\tMPEG Video\t352 X 288\t*00:00:02\t25.000\t\n" +
                         fixture("rawvideo.avi") + "\t24 KB\tOkänd CODEC [    ]\t64 X 48\t\t25.000\tNej\n" +
                         tabbRad + "\t4 bytes\tMP3-ljud\t\t\t\t\n");
    EXPECT_NE(k.err.find("Formatfel: Det verkar som om \"" + aviSomMpg_ +
                         "\" egentligen är en AVI-fil!\nBara så att du vet!\n"),
              std::string::npos)
        << k.err;
    EXPECT_NE(k.err.find("Klippvy: Kan inte öppna filen \"" + saknas_ + "\""), std::string::npos) << k.err;
    EXPECT_EQ(k.status, 1);
}

TEST_F(CliTest, JsonKeepsTheTextsAndGivesTheRecord)
{
    byggBatch();
    const Korning k = kor("--json --codecs " + q(katalog()) + " " + batchArgs());
    EXPECT_EQ(k.status, 1);
    const auto j = nlohmann::json::parse(k.out);
    ASSERT_TRUE(j.is_array());
    ASSERT_EQ(j.size(), 6u);

    const auto& xvid = j[0];
    EXPECT_EQ(xvid["Rad"], (std::vector<std::string>{fixture("xvid_mp3.avi"), "11 KB", "XviD MPEG-4", "64 X 48", "",
                                                      "25.000", "Ja"}));
    EXPECT_EQ(xvid["Storlek"], fs::file_size(fixture("xvid_mp3.avi")));
    EXPECT_EQ(xvid["Codec"], "XviD MPEG-4");
    EXPECT_EQ(xvid["AntalLjud"], 1);
    EXPECT_EQ(xvid["Bredd"], 64);
    EXPECT_EQ(xvid["Hojd"], 48);
    EXPECT_EQ(xvid["Fps"], 25.0);
    EXPECT_EQ(xvid["Langd"], 0);
    EXPECT_EQ(xvid["Frames"], 6);
    EXPECT_EQ(xvid["LjudTagg"], 85);
    EXPECT_EQ(xvid["LjudNamn"], "MPEG Layer 3");

    EXPECT_EQ(j[2]["Rad"], (std::vector<std::string>{saknas_, "", "Kan inte läsas", "", "", "", ""}));
    EXPECT_EQ(j[2]["Codec"], "Kan inte läsas");
    EXPECT_EQ(j[2]["LjudTagg"], -1);
    EXPECT_EQ(j[3]["Rad"][4], "*00:00:02");
    EXPECT_EQ(j[3]["Frames"], 50);
    EXPECT_EQ(j[3]["LjudTagg"], -1);
    // Texts as they are: zero characters and tabs kept.
    EXPECT_EQ(j[4]["Codec"], "Okänd CODEC [" + std::string(4, '\0') + "]");
    EXPECT_EQ(j[5]["Rad"][0], tabb_);
}

TEST_F(CliTest, JsonKeepsTheBytesOfANameThatIsNotUtf8)
{
    // "låt" in Latin-1, with a lone continuation byte and the bytes of an
    // encoded surrogate: each byte that is not UTF-8 comes out as \udcXX.
    const std::string namn = dir().file("l\xE5t\x80\xED\xB3\xA5.mp3");
    testsupport::writeFile(namn, "ID3\x03");
    const Korning k = kor("--json " + q(namn));
    EXPECT_EQ(k.status, 0);
    EXPECT_NE(k.out.find("{\"Rad\":[\"" + dir().file("l\\udce5t\\udc80\\udced\\udcb3\\udca5.mp3") +
                         "\",\"4 bytes\",\"MP3-ljud\","),
              std::string::npos)
        << k.out;
}

TEST_F(CliTest, NoLengthStopsTheMpegScanAtTheFirstHeader)
{
    testsupport::writeFile(mpeg_, avibuilder::mpeg(50));
    const Korning med = kor(q(mpeg_));
    const Korning utan = kor("--no-length " + q(mpeg_));
    EXPECT_EQ(med.out, mpeg_ + "\t476 bytes\tMPEG Video\t352 X 288\t*00:00:02\t25.000\t\n");
    EXPECT_EQ(utan.out, mpeg_ + "\t476 bytes\tMPEG Video\t352 X 288\t\t25.000\t\n");
    EXPECT_EQ(med.status, 0);
    EXPECT_EQ(utan.status, 0);
    EXPECT_EQ(utan.err, "");
}

TEST_F(CliTest, CatalogueBesideTheExecutableByDefault)
{
    const Korning k = kor(q(fixture("xvid_mp3.avi")));
    EXPECT_EQ(k.status, 0);
    EXPECT_EQ(k.out.find("Okänd CODEC"), std::string::npos) << k.out;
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
    struct Stad {
        fs::path p;
        ~Stad() { fs::remove_all(p); }
    } stad{dir().path() / "l" / std::string(250, 'd')};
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
    const Korning k = kor("--codecs " + q(katalog()) + " " + q(fixture("xvid_mp3.avi")));
    EXPECT_EQ(k.status, 0) << k.err;
    EXPECT_EQ(k.err, "");
    EXPECT_NE(k.out.find("\tXviD MPEG-4\t"), std::string::npos) << k.out;
}

TEST_F(CliTest, InfoPrintsTheCodecDialogPerFilmWithAnEntry)
{
    const std::string system32 = prefix() + "/drive_c/windows/system32/";
    testsupport::writeFile(system32 + "xvidvfw.dll", pebuilder::peFile());
    const std::string tabbAvi = dir().file("med\ttabb.avi");
    fs::copy_file(fixture("xvid_mp3.avi"), tabbAvi);
    const Korning k = kor("--info --no-length --codecs " + q(katalog()) + " " + q(tabbAvi) + " " +
                          q(fixture("rawvideo.avi")) + " " + q(fixture("mjpeg_pcm.avi")));
    EXPECT_EQ(k.out, "Fil: " + dir().file("med tabb.avi") + "\n"
                     "Codec: XviD MPEG-4  (FourCC-id: XVID)\n"
                     "Status: Finns installerad på datorn  (" + system32 + "xvidvfw.dll)\n"
                     "Version:  Version: 1.2.3.4\n"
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
    // The uncompressed film's codec text names no entry.
    EXPECT_EQ(k.err, "Meddelande: Ingen CODEC-info funnen!\n");
    EXPECT_EQ(k.status, 1);

    pebuilder::PeOptions utanVersion;
    utanVersion.withVersion = false;
    testsupport::writeFile(system32 + "xvidvfw.dll", pebuilder::peFile(utanVersion));
    const Korning utan = kor("--info --codecs " + q(katalog()) + " " + q(fixture("xvid_mp3.avi")));
    EXPECT_NE(utan.out.find("\nVersion: Filen innehåller ingen versionsinfo!\n"), std::string::npos) << utan.out;
    EXPECT_EQ(utan.err, "");
    EXPECT_EQ(utan.status, 0);
}

TEST_F(CliTest, UsageAndExitStatuses)
{
    struct Case {
        std::string args;
        int status;
    };
    const Case fel[] = {
        {"", 2},
        {"--bogus " + q(fixture("xvid_mp3.avi")), 2},
        {"--codecs " + q(dir().file("ingen.dat")) + " " + q(fixture("xvid_mp3.avi")), 2},
        // A codec list that exists but cannot be read is not taken as empty.
        {"--codecs /dev/null " + q(fixture("xvid_mp3.avi")), 2},
        {"--codecs " + q(dir().path().string()) + " " + q(fixture("xvid_mp3.avi")), 2},
        {"--codecs", 2},
        {"--info --json " + q(fixture("xvid_mp3.avi")), 2},
    };
    for (const Case& c : fel) {
        const Korning k = kor(c.args);
        EXPECT_EQ(k.status, c.status) << c.args;
        EXPECT_EQ(k.out, "") << c.args;
        EXPECT_NE(k.err.find("Användning: klippvy-check"), std::string::npos) << c.args << ": " << k.err;
    }

    const Korning hjalp = kor("--help");
    EXPECT_EQ(hjalp.status, 0);
    for (const char* flagga : {"--no-length", "--json", "--info", "--codecs", "--help"})
        EXPECT_NE(hjalp.out.find(flagga), std::string::npos) << flagga;

    // Output that cannot be written is a failure, whatever was asked for.
    for (const char* flaggor : {"", "--json ", "--info ", "--help "}) {
        const Korning k = kor(flaggor + q(fixture("xvid_mp3.avi")), "/dev/full");
        EXPECT_EQ(k.status, 1) << flaggor;
        EXPECT_NE(k.err.find("standard output"), std::string::npos) << flaggor << ": " << k.err;
    }
}

// What a terminal of the given width shows after the bytes: every cell that
// was written and not erased. Knows carriage return, line feed, "erase to
// the end of the line" and the automatic wrap at the right edge (on, unless
// turned off by ESC [ ? 7 l).
std::vector<std::string> terminalSkarm(const std::string& bytes, std::size_t bredd)
{
    std::map<std::size_t, std::string> rader;
    std::size_t rad = 0;
    std::size_t kol = 0;
    bool radbryt = true;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\033' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            const std::size_t slut = bytes.find_first_not_of("0123456789;?", i + 2);
            if (slut == std::string::npos)
                break;
            const std::string param = bytes.substr(i + 2, slut - i - 2);
            if (bytes[slut] == 'K')
                rader[rad].resize(std::min(rader[rad].size(), kol));
            else if (param == "?7" && (bytes[slut] == 'l' || bytes[slut] == 'h'))
                radbryt = bytes[slut] == 'h';
            i = slut;
        } else if (c == '\r') {
            kol = 0;
        } else if (c == '\n') {
            ++rad;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            if (kol == bredd) {
                if (radbryt) {
                    ++rad;
                    kol = 0;
                } else {
                    kol = bredd - 1;
                }
            }
            std::string& r = rader[rad];
            if (r.size() <= kol)
                r.resize(kol + 1, ' ');
            r[kol++] = c;
        }
    }
    std::vector<std::string> synligt;
    for (const auto& [nr, text] : rader)
        if (text.find_first_not_of(' ') != std::string::npos)
            synligt.push_back(text);
    return synligt;
}

TEST_F(CliTest, ProgressLineOnATerminalIsGoneWhenTheFileIsDone)
{
    // A film whose name is wider than the terminal, long enough to scan for
    // a few progress lines: a header and a gigabyte of holes.
    const std::string film = dir().file(std::string(100, 'a') + ".mpg");
    testsupport::writeFile(film, avibuilder::mpeg(1));
    fs::resize_file(film, std::uintmax_t{1} << 30);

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
    const Korning k = kor(q(film), {}, terminal);
    EXPECT_EQ(k.status, 0);

    std::string skrivet;
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    char buf[4096];
    for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;)
        skrivet.append(buf, static_cast<std::size_t>(n));
    ::close(slave);
    ::close(master);

    ASSERT_NE(skrivet.find(" %"), std::string::npos) << "no progress line was shown";
    EXPECT_EQ(terminalSkarm(skrivet, 80), std::vector<std::string>{}) << skrivet;
}

} // namespace
#endif
