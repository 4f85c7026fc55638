// klippvy-check, the built program, run on a small batch: its text and JSON
// output, what goes to standard error, and its exit statuses.
#ifdef KLIPPVY_CHECK
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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

    Korning kor(const std::string& args)
    {
        const std::string out = dir().file("out.txt");
        const std::string err = dir().file("err.txt");
        const std::string status = dir().file("status.txt");
        const std::string cmd = "LC_ALL=C '" + std::string(KLIPPVY_CHECK) + "' " + args + " >'" + out + "' 2>'" + err +
                                "' </dev/null; echo $? >'" + status + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return {testsupport::readFile(out), testsupport::readFile(err), std::atoi(testsupport::readFile(status).c_str())};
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
                         saknas_ + "\t\t\t\t\t\t\n" +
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

    EXPECT_EQ(j[2]["Rad"], (std::vector<std::string>{saknas_, "", "", "", "", "", ""}));
    EXPECT_EQ(j[2]["LjudTagg"], -1);
    EXPECT_EQ(j[3]["Rad"][4], "*00:00:02");
    EXPECT_EQ(j[3]["Frames"], 50);
    EXPECT_EQ(j[3]["LjudTagg"], -1);
    // Texts as they are: zero characters and tabs kept.
    EXPECT_EQ(j[4]["Codec"], "Okänd CODEC [" + std::string(4, '\0') + "]");
    EXPECT_EQ(j[5]["Rad"][0], tabb_);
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
}

} // namespace
#endif
