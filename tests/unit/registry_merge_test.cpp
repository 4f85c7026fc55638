// Installed codecs from the registry: names and drivers over Codecs.dat,
// and installed codecs that Codecs.dat lacks.
#include <gtest/gtest.h>

#include <filesystem>

#include "app_fixture.h"

namespace headless = platform::headless;

namespace {

// Puts the header of a Wine registry file before the given keys. Both system.reg and user.reg are
// made with it, and an empty body gives a file without keys.
std::string regFile(const std::string& body)
{
    return "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win32\n\n" + body;
}

// One VfW codec key. The four backslashes in the source become two in the file, which the format
// reads as one separator. Several values are passed as lines joined by a newline.
std::string vfwKey(const std::string& subkey, const std::string& values)
{
    return "[System\\\\CurrentControlSet\\\\Control\\\\MediaResources\\\\icm\\\\" + subkey + "] 1700000000\n" +
           values + "\n\n";
}

// One DirectShow key, with the codec's code as its last part. The precedence test installs these
// in the user's file, while the VfW keys go in the machine's.
std::string dshowKey(const std::string& code, const std::string& values)
{
    return "[Software\\\\Microsoft\\\\ActiveMovie\\\\devenum\\\\{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\\\" + code +
           "] 1700000000\n" + values + "\n\n";
}

} // namespace

// Tests call install before makeForm, because the form builds its codec list from the registry
// while it starts.
class RegistryMergeTest : public AppFixture {
protected:
    // Replaces both registry files, so nothing from an earlier call remains. The cache must be
    // dropped after the writing, or the form could be given keys parsed before it.
    void install(const std::string& machine, const std::string& user = {})
    {
        testsupport::writeFile(prefix() + "/system.reg", regFile(machine));
        testsupport::writeFile(prefix() + "/user.reg", regFile(user));
        platform::posix::forgetCachedRegistry();
    }
};

// Each code stands for one combination of VfW key, DirectShow key and Codecs.dat section. DDDD,
// for example, has all three, while GGGG and HHHH have no VfW key.
TEST_F(RegistryMergeTest, NamesAndDriversFollowTheirPrecedence)
{
    install(vfwKey("vidc.AAAA", "\"FriendlyName\"=\"VfW friendly\"\n\"Description\"=\"VfW desc\"\n\"Driver\"=\"a.dll\"") +
                vfwKey("vidc.BBBB", "\"Description\"=\"Only description\"\n\"Driver\"=str(2):\"b.dll\"") +
                vfwKey("vidc.CCCC", "\"FriendlyName\"=\"No driver value\"") +
                vfwKey("vidc.DDDD", "\"FriendlyName\"=\"VfW name\"\n\"Driver\"=\"d.dll\"") +
                vfwKey("vidc.EEEE", "\"FriendlyName\"=\"Discarded\"") +
                vfwKey("vidc.FFFF", "\"FriendlyName\"=\"\""),
            dshowKey("DDDD", "\"FccHandler\"=\"DDDD\"") + dshowKey("EEEE", "\"FriendlyName\"=\"\"") +
                dshowKey("GGGG", "\"FriendlyName\"=\"DirectShow only\"") +
                dshowKey("HHHH", "\"FriendlyName\"=\"\""));
    // The sections stand in the same order as the expected rows, which are compared by index. A
    // new section needs its row at the same place.
    TAviForm& f = makeForm("[AAAA]\nDesc=dat A\nDLL=dat-a.dll\n"
                           "[BBBB]\nDesc=dat B\n"
                           "[CCCC]\nDLL=dat-c.dll\n"
                           "[DDDD]\nDesc=dat D\n"
                           "[EEEE]\nDesc=dat E\n"
                           "[FFFF]\n"
                           "[GGGG]\nDesc=dat G\nDLL=g.dll\n"
                           "[HHHH]\n");
    struct Row {
        const char* name;
        const char* dll;
    };
    const Row expected[] = {
        {"VfW friendly", "a.dll"},     // FriendlyName first
        {"Only description", "b.dll"}, // Description when no FriendlyName; expandable driver
        {"No driver value", ""},       // the key's missing Driver empties Codecs.dat's
        {"VfW name", "d.dll"},         // DirectShow key without FriendlyName keeps the VfW name
        {"dat E", ""},                 // empty DirectShow name discards VfW's; Desc then
        {"Unknown", ""},               // empty VfW name, no Desc
        {"DirectShow only", "g.dll"},  // DirectShow alone names it; the driver stays
        {"Unknown", "Unknown"},        // empty DirectShow name, no Desc
    };
    // Every installed code is also a section here, so the count also shows that discovery added
    // nothing. It is an assertion because the loop below indexes the list by it.
    ASSERT_EQ(f.AntalCodecs, static_cast<int>(std::size(expected)));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(f.Codecs[i].Namn, expected[i].name) << f.Codecs[i].FourCC;
        EXPECT_EQ(f.Codecs[i].DLL, expected[i].dll) << f.Codecs[i].FourCC;
    }
    EXPECT_TRUE(headless::messageBoxes().empty());
}

// Nine VfW keys, installed out of order, give four new entries behind the one section. The code of
// a new entry is what follows the first five characters of the subkey, at most four characters.
TEST_F(RegistryMergeTest, DiscoveryAddsInstalledCodecsInRegistryOrder)
{
    install(vfwKey("vidc.ZZZZ", "\"FriendlyName\"=\"Zed\"\n\"Driver\"=\"z.dll\"") +
            vfwKey("vidc.xvid", "\"FriendlyName\"=\"Installed Xvid\"\n\"Driver\"=\"xvidvfw.dll\"") +
            vfwKey("msvideo", "\"Driver\"=\"msvfw32.dll\"") + vfwKey("vidc.NONM", "\"Driver\"=\"n.dll\"") +
            vfwKey("VIDC.DESC", "\"Description\"=\"Described\"") + vfwKey("x", "") +
            vfwKey("vidc.ZZZZ2", "\"FriendlyName\"=\"Longer name\"") +
            vfwKey("vidc.QQQQ", "\"FriendlyName\"=\"Queue\"") + vfwKey("msvfwQQQQ", ""));
    TAviForm& f = makeForm("[XVID]\nDesc=dat Xvid\n");
    std::vector<std::string> codes;
    // Each entry is flattened to code=name|driver|provider|homepage, so that one comparison covers
    // order and contents. XVID, a section, has "Unknown" for what Codecs.dat leaves out; the
    // discovered entries have empty texts there.
    for (const auto& c : f.Codecs)
        codes.push_back(c.FourCC + "=" + c.Namn + "|" + c.DLL + "|" + c.Provider + "|" + c.Homepage);
    // The registry lists the subkeys sorted: "msvfwQQQQ" comes first and adds
    // QQQQ from "vidc.QQQQ"; "msvideo" gives "deo", which opens no
    // "vidc.deo" key; xvid is listed by Codecs.dat in other letter case and
    // merged, not added; "vidc.ZZZZ2" gives "ZZZZ", already added.
    EXPECT_EQ(codes, (std::vector<std::string>{
                         "XVID=Installed Xvid|xvidvfw.dll|Unknown|Unknown",
                         "QQQQ=Queue|||",
                         "DESC=Described|||",
                         "NONM=|n.dll||",
                         "ZZZZ=Zed|z.dll||",
                     }));
    // The count has to grow with the list: one section and four discovered codecs.
    EXPECT_EQ(f.AntalCodecs, 5);
    // The lookup ignores letter case. An entry without a name gives an empty text, not the text
    // for an unknown codec.
    EXPECT_EQ(f.CodecNamn("nonm"), "");
}

// A subkey with fewer than four characters after the dot is still added: "vidc.AB" gives "AB" and
// "vidc." an empty code. The empty one sorts first, hence index 0.
TEST_F(RegistryMergeTest, ShorterSubkeyNamesGiveWhatIsThere)
{
    install(vfwKey("vidc.AB", "\"FriendlyName\"=\"Short\"") + vfwKey("vidc.", "\"FriendlyName\"=\"Empty code\""));
    TAviForm& f = makeForm();
    ASSERT_EQ(f.AntalCodecs, 2);
    EXPECT_EQ(f.Codecs[0].FourCC, "");
    EXPECT_EQ(f.Codecs[0].Namn, "Empty code");
    EXPECT_EQ(f.Codecs[1].FourCC, "AB");
    EXPECT_EQ(f.Codecs[1].Namn, "Short");
}

// The sections are filled in order: AAAA is complete, BBBB stops at its FriendlyName, and CCCC is
// never begun. NEWC is installed correctly but not added, since discovery would come after the
// sections.
TEST_F(RegistryMergeTest, AValueOfTheWrongTypeEndsTheBuildWhereItHappened)
{
    install(vfwKey("vidc.BBBB", "\"FriendlyName\"=dword:00000001") + vfwKey("vidc.NEWC", "\"FriendlyName\"=\"New\""));
    TAviForm& f = makeForm("[AAAA]\nDesc=dat A\n[BBBB]\nDesc=dat B\nDLL=b.dll\n[CCCC]\nDesc=dat C\n");
    ASSERT_EQ(headless::messageBoxes().size(), 1u);
    // The message has to name the value that could not be read.
    EXPECT_NE(headless::messageBoxes()[0].text.find("FriendlyName"), std::string::npos);
    ASSERT_EQ(f.AntalCodecs, 3); // no discovery
    EXPECT_EQ(f.Codecs[0].Namn, "dat A");
    EXPECT_EQ(f.Codecs[1].FourCC, "BBBB");
    // The driver from Codecs.dat is still there, since the failure came before the key's Driver
    // could replace it.
    EXPECT_EQ(f.Codecs[1].DLL, "b.dll");
    EXPECT_EQ(f.Codecs[1].Namn, ""); // no Desc fallback for the entry being filled
    // The list got its full length before the entries were filled, so the third one exists but is
    // blank.
    EXPECT_EQ(f.Codecs[2].FourCC, "");
}

// NEWB fails at its Driver, after its code and name were read, and stays in the list with those.
// NEWC sorts after it and is never reached.
TEST_F(RegistryMergeTest, AWrongTypeInDiscoveryKeepsTheEntryAsFarAsItWasRead)
{
    install(vfwKey("vidc.NEWA", "\"FriendlyName\"=\"New A\"")
            + vfwKey("vidc.NEWB", "\"FriendlyName\"=\"New B\"\n\"Driver\"=dword:00000001")
            + vfwKey("vidc.NEWC", "\"FriendlyName\"=\"New C\""));
    TAviForm& f = makeForm("[AAAA]\nDesc=dat A\n");
    ASSERT_EQ(headless::messageBoxes().size(), 1u);
    EXPECT_NE(headless::messageBoxes()[0].text.find("Driver"), std::string::npos);
    ASSERT_EQ(f.AntalCodecs, 3);
    EXPECT_EQ(f.Codecs[1].FourCC, "NEWA");
    EXPECT_EQ(f.Codecs[2].FourCC, "NEWB");
    EXPECT_EQ(f.Codecs[2].Namn, "New B");
    // The half-read entry can be looked up like any other. NEWC is not in the list, so the lookup
    // gives the text for an unknown codec with the code in it.
    EXPECT_EQ(f.CodecNamn("newb"), "New B");
    EXPECT_EQ(f.CodecNamn("NEWC"), "Okänd CODEC [NEWC]");
}

TEST_F(RegistryMergeTest, RealPrefixGivesTheImportedRegistrations)
{
    const std::filesystem::path real = std::filesystem::path(KLIPPVY_WINE_DATA) / "win32-prefix";
    // copy_file does not create directories, so the prefix must exist first.
    std::filesystem::create_directories(prefix());
    // The user's own prefix: files the user may write.
    for (const char* name : {"system.reg", "user.reg"}) {
        const std::filesystem::path copy = std::filesystem::path(prefix()) / name;
        std::filesystem::copy_file(real / name, copy);
        // copy_file takes the permissions along with the contents, so a read-only original would
        // give a read-only copy.
        std::filesystem::permissions(copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    // This test copies its files without install, so it has to drop the cache itself.
    platform::posix::forgetCachedRegistry();

    TAviForm& f = makeForm("[cvid]\nDesc=dat Cinepak\nDLL=dat.dll\n[IV50]\nDesc=dat Indeo\n[HFYU]\nDesc=dat Huffyuv\n");
    EXPECT_TRUE(headless::messageBoxes().empty());
    // Compares codes with exact letter case, unlike CodecNamn. The pointer leads into the form's
    // list and holds only while that list is unchanged.
    auto find = [&](const std::string& code) -> const TCodec* {
        for (const auto& c : f.Codecs)
            if (c.FourCC == code)
                return &c;
        return nullptr;
    };
    ASSERT_TRUE(find("cvid"));
    EXPECT_EQ(find("cvid")->Namn, "Cinepak Codec by Radius");
    EXPECT_EQ(find("cvid")->DLL, "iccvid.dll");
    ASSERT_TRUE(find("IV50"));
    EXPECT_EQ(find("IV50")->Namn, "Indeo® video 5.10");
    EXPECT_EQ(find("IV50")->DLL, "ir50_32.dll");
    ASSERT_TRUE(find("HFYU"));
    EXPECT_EQ(find("HFYU")->Namn, "Huffyuv lossless codec");
    // The section has no DLL, which without a VfW key would read "Unknown", as HHHH does above.
    // The empty text therefore comes from the installed key.
    EXPECT_EQ(find("HFYU")->DLL, "");
    // Discovered: the installed codecs Codecs.dat lacks, after its sections.
    const TCodec* xvid = find("XVID");
    ASSERT_TRUE(xvid);
    EXPECT_EQ(xvid->Namn, "Xvid MPEG-4 Codec");
    EXPECT_EQ(xvid->DLL, "xvidvfw.dll");
    EXPECT_EQ(xvid->Homepage, "");
    // The pointer difference is the entry's index. The three sections take 0 to 2, so a discovered
    // codec must lie beyond 2.
    EXPECT_GT(xvid - f.Codecs.data(), 2);
}
