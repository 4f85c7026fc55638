// Files that a user or a broken disk can hand the program and that are no
// parser input: things that are not regular files, paths the system
// refuses, films that change or fail while they are read, and huge
// garbage where the program reads its codec list and the registry.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <utility>
#include <random>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "scan_runner.h"
#include "avi_builder.h"
#include "inspect/bytes.h"
#include "inspect/mpeg_scanner.h"
#include "platform/front/application.h"
#include "platform/base/error.h"
#include "platform/base/file_stream.h"
#include "platform/base/ini_file.h"

namespace fs = std::filesystem;
namespace headless = platform::headless;
using platform::Application;

namespace {

const char* const kCodecsDat = "[XVID]\nDesc=XviD MPEG-4\n";

class HostileFilesTest : public AppFixture {
protected:
    HostileFilesTest() : lcAll_("LC_ALL", "C") {}
    ~HostileFilesTest() override
    {
        platform::setFileOpenerForTesting({});
    }

    TAviForm& form()
    {
        if (!form_)
            makeForm(kCodecsDat);
        return *form_;
    }

    // The window at rest after a batch: flags, caption, title, gauge, menus.
    void expectAtRest()
    {
        TAviForm& f = form();
        EXPECT_FALSE(f.Avbrytbar);
        EXPECT_FALSE(f.Avbryt);
        EXPECT_EQ(f.caption(), "Klippvy 0.2");
        EXPECT_EQ(Application::title(), "Klippvy");
        EXPECT_EQ(f.Status.progress(), 0);
        EXPECT_FALSE(f.Status.showText());
        EXPECT_TRUE(f.Arkiv1.enabled() && f.Listan1.enabled() && f.Instllningar1.enabled() && f.Hjlp1.enabled());
        EXPECT_EQ(f.FilmLista.cursor(), platform::Cursor::Default);
    }

    // Runs the check command over the files as the user picks them.
    void batch(const std::vector<std::string>& files)
    {
        headless::queueOpenDialogResult(files);
        form().ppna1Click();
    }

private:
    testsupport::ScopedEnv lcAll_;
};

// An MPEG video elementary stream of about `bytes` bytes: a sequence header
// of 352 x 288 at 25 frames per second, then pictures.
std::string mpegOf(std::size_t bytes)
{
    return avibuilder::mpeg(static_cast<int>(bytes / 8));
}

// A Unix socket bound at path (the file a server leaves in the file
// system); its descriptor, or -1.
int unixSocketAt(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The running time in the length column ("*HH:MM:SS") in seconds.
int seconds(const std::string& column)
{
    int h = 0, m = 0, s = 0;
    if (std::sscanf(column.c_str(), "*%d:%d:%d", &h, &m, &s) != 3)
        return -1;
    return h * 3600 + m * 60 + s;
}

TEST_F(HostileFilesTest, WhatIsNoRegularFileOrCannotBeReachedIsShownAndTheBatchGoesOn)
{
    TAviForm& f = form();
    const std::string fifo = dir().file("fifo.mpg");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir().file("mapp.avi");
    fs::create_directory(folder);
    const std::string loop = dir().file("loop.avi");
    ASSERT_EQ(::symlink(dir().file("loop2.avi").c_str(), loop.c_str()), 0);
    ASSERT_EQ(::symlink(loop.c_str(), dir().file("loop2.avi").c_str()), 0);
    const std::string tooLong = dir().file(std::string(300, 'x') + ".avi");
    const std::string notDir = write("vanlig.mpg", mpegOf(4000)) + "/film.avi";
    const std::string socket = dir().file("socket.avi");
    const int listener = unixSocketAt(socket);
    ASSERT_GE(listener, 0);
    const std::string good = write("film.mpg", mpegOf(4000));

    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {fifo, "det är ingen vanlig fil"},
        {"/dev/zero", "det är ingen vanlig fil"},
        {folder, "det är en mapp"},
        {loop, "för många symboliska länkar"},
        {tooLong, "namnet är för långt"},
        {notDir, "en del av sökvägen är ingen mapp"},
        {socket, "det är ingen vanlig fil"},
    };
    std::vector<std::string> files;
    for (const auto& c : cases)
        files.push_back(c.path);
    files.push_back(good);
    batch(files);

    const int n = static_cast<int>(std::size(cases));
    ASSERT_EQ(f.FilmLista.rowCount(), n + 1);
    const auto& boxes = headless::messageBoxes();
    ASSERT_EQ(boxes.size(), std::size(cases));
    for (int r = 0; r < n; ++r) {
        const auto& c = cases[r];
        SCOPED_TRACE(c.path.substr(0, 80));
        EXPECT_EQ(f.FilmLista.caption(r), c.path);
        EXPECT_EQ(subItems(r), (std::vector<std::string>{"", "Kan inte läsas", "", "", "", ""}));
        EXPECT_EQ(boxes[static_cast<std::size_t>(r)].caption,
                  "Klippvy [" + std::to_string(r + 1) + "/" + std::to_string(n + 1) + "]");
        EXPECT_EQ(boxes[static_cast<std::size_t>(r)].text, "Kan inte öppna filen \"" + c.path + "\": " + c.reason);
    }
    EXPECT_EQ(f.FilmLista.subItem(n, 1), "MPEG Video");
    EXPECT_EQ(f.FilmLista.subItem(n, 2), "352 X 288");
    expectAtRest();
    ::close(listener);
}

// A kernel file that hands out its data only as they arrive (/proc/kmsg,
// which root can read) is a regular file without a size. As a film, as the
// codec list and as the prefix's system.reg it must not make the program
// wait for data that may never come. Run in a child that an alarm ends, so
// that waiting fails the test instead of stopping it.
TEST_F(HostileFilesTest, KernelFileThatWaitsForDataIsNotWaitedFor)
{
    const std::string kmsg = "/proc/kmsg";
    if (::access(kmsg.c_str(), R_OK) != 0)
        GTEST_SKIP() << kmsg << " cannot be read here";
    const std::string good = write("film.mpg", mpegOf(4000));
    fs::create_directories(prefix());
    fs::create_symlink(kmsg, prefix() + "/system.reg");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(20);
        form_ = std::make_unique<TAviForm>(kmsg);
        batch({kmsg, good});
        const TAviForm& f = *form_;
        const auto& boxes = headless::messageBoxes();
        // One message for the codec list, one for the film.
        const std::string waits = "Kan inte läsa filen \"" + kmsg + "\": filen väntar på data som kanske aldrig kommer";
        const bool ok = f.AntalCodecs == 0 && boxes.size() == 2 && boxes[0].text == waits + ". Codec-listan används inte." &&
                        boxes[1].text == waits &&
                        f.FilmLista.rowCount() == 2 && f.FilmLista.subItemCount(0) == 6 &&
                        f.FilmLista.subItem(1, 1) == "MPEG Video";
        if (!ok)
            std::fprintf(stderr, "%d codecs, %zu messages, the first: %s\n", f.AntalCodecs, boxes.size(),
                         boxes.empty() ? "" : boxes[0].text.c_str());
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "waited for data until signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the start or the batch went wrong";
}

// Kernel files that state the size 0 give data all the same, some without
// end (/proc/self/pagemap): they are refused once they give data, as no film.
// Files of /sys state a size and end where it says. In a child that an alarm
// ends, so that reading without end fails the test.
TEST_F(HostileFilesTest, KernelFilesOfSizeZeroAreRefusedAndSysFilesEnd)
{
    std::string sysFile;
    for (const char* candidate : {"/sys/kernel/mm/transparent_hugepage/enabled", "/sys/power/state",
                                  "/sys/kernel/uevent_seqnum", "/sys/devices/system/cpu/online"})
        if (::access(candidate, R_OK) == 0 && fs::file_size(candidate) > 0) {
            sysFile = candidate;
            break;
        }
    const std::string empty = write("tom.mpg", "");
    form();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(20);
        std::vector<std::string> files = {"/proc/self/pagemap", "/proc/self/status", empty};
        if (!sysFile.empty())
            files.push_back(sysFile);
        batch(files);
        const TAviForm& f = *form_;
        const auto& boxes = headless::messageBoxes();
        bool ok = boxes.size() == 2 && f.FilmLista.rowCount() == static_cast<int>(files.size());
        for (std::size_t k = 0; ok && k < 2; ++k)
            ok = boxes[k].text == "Kan inte läsa filen \"" + files[k] +
                                      "\": filen anger storleken 0 men ger data (en av systemets filer)" &&
                 f.FilmLista.subItem(static_cast<int>(k), 1) == "Kan inte läsas";
        // An empty file is no kernel file.
        ok = ok && f.FilmLista.subItem(2, 0) == "0 bytes" && f.FilmLista.subItem(2, 1).empty();
        if (ok && !sysFile.empty())
            ok = f.FilmLista.subItem(3, 0).ends_with(" KB") && f.FilmLista.subItem(3, 1) == "Okänd";
        if (!ok) {
            for (const auto& box : boxes)
                std::fprintf(stderr, "message: %s\n", box.text.c_str());
            for (int r = 0; r < f.FilmLista.rowCount(); ++r)
                std::fprintf(stderr, "row: %s | %s\n", f.FilmLista.subItem(r, 0).c_str(), f.FilmLista.subItem(r, 1).c_str());
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "read without end until signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the rows or the messages went wrong";
}

TEST_F(HostileFilesTest, FilmThatShrinksOrGrowsWhileScannedEndsWithASaneRow)
{
    TAviForm& f = form();
    // Larger than one read of the scanner, so that it reads on after the change.
    const std::string stream = mpegOf(3u << 20);
    const std::string path = write("film.mpg", stream);
    const std::string after = write("sist.mp3", "ID3\x03");

    batch({path});
    const int whole = seconds(f.FilmLista.subItem(0, 3));
    ASSERT_GT(whole, 0);

    // Read on the scan's thread, or in chunks on helper threads that have
    // read ahead of the change.
    const struct {
        const char* what;
        std::uintmax_t newSize;
        unsigned helpers;
    } cases[] = {
        {"cut to a half", stream.size() / 2, 0},
        {"cut to nothing", 0, 0},
        {"grown to twice", stream.size() * 2, 0},
        {"cut to a half, helpers", stream.size() / 2, 2},
        {"cut to nothing, helpers", 0, 2},
        {"grown to twice, helpers", stream.size() * 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.mpegScanSettings = helperSettings(f.mpegScanSettings, c.helpers, 65536);
        testsupport::writeFile(path, stream);
        f.FilmLista.clear();
        headless::reset();
        headless::atProcessMessagesCall(100, [&] {
            if (c.newSize > stream.size()) {
                // The stream once more: its header is skipped, its pictures count.
                std::FILE* out = std::fopen(path.c_str(), "ab");
                ASSERT_NE(out, nullptr);
                std::fwrite(stream.data(), 1, stream.size(), out);
                std::fclose(out);
            } else {
                fs::resize_file(path, c.newSize);
            }
        });
        batch({path, after});

        ASSERT_EQ(f.FilmLista.rowCount(), 2);
        EXPECT_EQ(f.FilmLista.subItemCount(0), 6);
        EXPECT_EQ(f.FilmLista.subItem(0, 0), "3 MB");
        EXPECT_EQ(f.FilmLista.subItem(0, 1), "MPEG Video");
        EXPECT_EQ(f.FilmLista.subItem(0, 2), "352 X 288");
        EXPECT_EQ(f.FilmLista.subItem(0, 4), "25.000");
        const int length = seconds(f.FilmLista.subItem(0, 3));
        if (c.newSize > stream.size()) {
            EXPECT_GT(length, whole);
        } else {
            EXPECT_GT(length, 0);
            EXPECT_LT(length, whole);
        }
        EXPECT_EQ(f.FilmLista.subItem(1, 1), "MP3-ljud");
        EXPECT_TRUE(headless::messageBoxes().empty());
        expectAtRest();
    }
}

// A file in memory whose bytes from `bad` on cannot be read, as on a
// damaged disk; or whose size cannot be taken.
class DamagedFile final : public platform::FileSource {
public:
    DamagedFile(std::string path, std::string bytes, std::int64_t bad, bool sizeFails, bool& closed,
                std::function<void()> beforeFailing)
        : path_(std::move(path)), bytes_(std::move(bytes)), bad_(bad), sizeFails_(sizeFails), closed_(closed),
          beforeFailing_(std::move(beforeFailing))
    {
        closed_ = false;
    }
    ~DamagedFile() override { closed_ = true; }

    std::size_t read(void* buffer, std::size_t count) override
    {
        const auto size = static_cast<std::int64_t>(bytes_.size());
        const std::int64_t end = std::min<std::int64_t>(pos_ + static_cast<std::int64_t>(count), size);
        if (pos_ <= bad_ && bad_ < end) {
            // Escape pressed just before the read of the block that fails
            // (not before a large read that a scanner may retry in blocks).
            if (bad_ - pos_ < 512)
                beforeFailing_();
            fail("Kan inte läsa filen");
        }
        const std::size_t n = end > pos_ ? static_cast<std::size_t>(end - pos_) : 0;
        std::copy_n(bytes_.data() + pos_, n, static_cast<char*>(buffer));
        pos_ += static_cast<std::int64_t>(n);
        return n;
    }
    void seek(std::int64_t position) override { pos_ = position; }
    std::int64_t position() override { return pos_; }
    std::int64_t size() override
    {
        if (sizeFails_) {
            beforeFailing_();
            fail("Kan inte läsa storleken på filen");
        }
        return static_cast<std::int64_t>(bytes_.size());
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw platform::Error(what + " \"" + path_ + "\": in- eller utmatningsfel");
    }

    std::string path_;
    std::string bytes_;
    std::int64_t pos_ = 0;
    std::int64_t bad_;
    bool sizeFails_;
    bool& closed_;
    std::function<void()> beforeFailing_;
};

TEST_F(HostileFilesTest, ReadThatFailsInTheMiddleEndsTheScanAndTheBatchGoesOn)
{
    TAviForm& f = form();
    // An AVI whose size chain leads to its second stream's format at 4000,
    // past the head that the file check reads first; the AVI reader reads
    // through the file check's stream.
    std::string avi = avibuilder::build({});
    avi.resize(6000, '\0');
    const auto* b = reinterpret_cast<const std::uint8_t*>(avi.data());
    const std::int32_t a = LasLE32(b, 28);
    const std::int32_t strl = LasLE32(b, a + 36);
    avibuilder::Avi far;
    far.strhSize = static_cast<std::uint32_t>(4000 - 68 - a - strl);
    far.moviBytes = 6000;
    const std::string aviPath = write("film.avi", avibuilder::build(far));
    const std::string mpegPath = write("film.mpg", mpegOf(200000));
    const std::string after = write("sist.mp3", "ID3\x03");

    const struct {
        const char* what;
        std::string path;
        std::int64_t bad;
        int failingOpen;  // which open of the file is damaged (the file check's is the first)
        int opens;        // of the file in the whole batch, which checks the MPEG film second
        bool sizeFails;
        std::vector<std::string> row;
    } cases[] = {
        {"MPEG read", mpegPath, 100000, 2, 4, false, {"195 KB", "MPEG Video", "352 X 288", "Avbruten", "25.000", ""}},
        {"MPEG size", mpegPath, -1, 2, 4, true, {"195 KB", "Okänd [Avbruten kontroll]", "", "Avbruten", "", ""}},
        {"AVI read", aviPath, 4000, 1, 1, false, {"6 KB", "Kan inte läsas", "", "", "", ""}},
        {"file check read", mpegPath, 10, 1, 3, false, {"", "Kan inte läsas", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.FilmLista.clear();
        headless::reset();
        const std::string bytes = testsupport::readFile(c.path);
        int opens = 0;
        bool closed = true;
        platform::setFileOpenerForTesting([&](const std::string& p) -> std::unique_ptr<platform::FileSource> {
            if (p != c.path || ++opens != c.failingOpen)
                return platform::openNativeFile(p);
            // An Escape pressed as it fails must not reach the next scan.
            return std::make_unique<DamagedFile>(p, bytes, c.bad, c.sizeFails, closed,
                                                 [&f] { f.FormKeyDown(platform::keys::Escape); });
        });
        batch({c.path, mpegPath, after});
        platform::setFileOpenerForTesting({});

        EXPECT_EQ(opens, c.opens);
        EXPECT_TRUE(closed);
        ASSERT_EQ(f.FilmLista.rowCount(), 3);
        EXPECT_EQ(subItems(0), c.row);
        const auto& boxes = headless::messageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Klippvy [1/3]");
        EXPECT_EQ(boxes[0].text.find(c.sizeFails ? "Kan inte läsa storleken på filen \"" : "Kan inte läsa filen \""), 0u)
            << boxes[0].text;
        EXPECT_NE(boxes[0].text.find(c.path + "\": in- eller utmatningsfel"), std::string::npos);
        // The next file is scanned to its end, not cut short.
        EXPECT_EQ(f.FilmLista.subItem(1, 1), "MPEG Video");
        EXPECT_EQ(f.FilmLista.subItem(1, 3).substr(0, 1), "*");
        EXPECT_EQ(f.FilmLista.subItem(2, 1), "MP3-ljud");
        expectAtRest();
    }
}

// Memory that runs out while a file is read (a limit on the process) makes
// that file unreadable, in Swedish, and the batch goes on.
TEST_F(HostileFilesTest, MemoryThatRunsOutMakesTheFileUnreadableAndTheBatchGoesOn)
{
    class OutOfMemory final : public platform::FileSource {
    public:
        explicit OutOfMemory(std::string bytes, int goodReads) : bytes_(std::move(bytes)), goodReads_(goodReads) {}
        std::size_t read(void* buffer, std::size_t count) override
        {
            if (goodReads_-- == 0)
                throw std::bad_alloc();
            const std::size_t n = std::min(count, bytes_.size() - static_cast<std::size_t>(pos_));
            std::copy_n(bytes_.data() + pos_, n, static_cast<char*>(buffer));
            pos_ += static_cast<std::int64_t>(n);
            return n;
        }
        void seek(std::int64_t position) override { pos_ = position; }
        std::int64_t position() override { return pos_; }
        std::int64_t size() override { return static_cast<std::int64_t>(bytes_.size()); }

    private:
        std::string bytes_;
        int goodReads_;
        std::int64_t pos_ = 0;
    };
    TAviForm& f = form();
    avibuilder::Avi large;
    large.moviBytes = 6000;
    const std::string avi = write("film.avi", avibuilder::build(large));
    const std::string after = write("sist.mp3", "ID3\x03");
    const struct {
        const char* what;
        int goodReads;
        std::vector<std::string> row;
    } cases[] = {
        {"the file check's head", 0, {"", "Kan inte läsas", "", "", "", ""}},
        // After the file check's head: the AVI reader's reads, through the same stream.
        {"the AVI reader", 1, {"6 KB", "Kan inte läsas", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.FilmLista.clear();
        headless::reset();
        platform::setFileOpenerForTesting([&](const std::string& p) -> std::unique_ptr<platform::FileSource> {
            if (p != avi)
                return platform::openNativeFile(p);
            return std::make_unique<OutOfMemory>(testsupport::readFile(avi), c.goodReads);
        });
        batch({avi, after});
        platform::setFileOpenerForTesting({});
        ASSERT_EQ(f.FilmLista.rowCount(), 2);
        EXPECT_EQ(subItems(0), c.row);
        const auto& boxes = headless::messageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Kan inte läsa filen \"" + avi + "\": det finns inte minne nog");
        EXPECT_EQ(f.FilmLista.subItem(1, 1), "MP3-ljud");
        expectAtRest();
    }
}

// Several megabytes of garbage where the program reads its codec list and
// the Wine registry: it starts all the same, with what it could read.
TEST_F(HostileFilesTest, GarbageCodecListOrRegistryStartsTheProgram)
{
    std::mt19937 rng(20261222);
    const auto randomBytes = [&rng](std::size_t n) {
        std::string s(n, '\0');
        for (char& c : s)
            c = static_cast<char>(rng());
        return s;
    };
    const auto timed = [](const char* what, auto&& start) {
        const auto t0 = std::chrono::steady_clock::now();
        start();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
        std::printf("[ time     ] %s: %.2f s\n", what, took.count());
        ::testing::Test::RecordProperty(what, std::to_string(took.count()));
    };

    // Random bytes, and the worst case of a list: sections without end.
    std::string sections;
    while (sections.size() < (1u << 20))
        sections += "[" + randomBytes(4) + "]\nDesc=" + randomBytes(3) + "\n";
    const std::pair<const char*, std::string> lists[] = {
        {"Codecs.dat of 6 MB of random bytes", randomBytes(6u << 20)},
        {"Codecs.dat of 1 MB of sections", sections},
    };
    for (const auto& [what, codecs] : lists) {
        timed(what, [&] { makeForm(codecs); });
        const platform::IniFile ini(codecsPath());
        EXPECT_EQ(form_->AntalCodecs, static_cast<std::int32_t>(ini.sections().size())) << what;
        EXPECT_TRUE(headless::messageBoxes().empty()) << what;
    }

    // A system.reg of random bytes is no registry, and one of random lines
    // under a proper header holds nothing readable: either way the program
    // starts with its own list, and standard error says what was passed over.
    const std::string systemReg = prefix() + "/system.reg";
    const std::string header = "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n";
    const std::pair<const char*, std::string> registries[] = {
        {"system.reg of 6 MB of random bytes", randomBytes(6u << 20)},
        {"system.reg of 6 MB of random lines", header + randomBytes(6u << 20)},
    };
    for (const auto& [what, bytes] : registries) {
        testsupport::writeFile(systemReg, bytes);
        platform::posix::forgetCachedRegistry();
        headless::reset();
        ::testing::internal::CaptureStderr();
        timed(what, [&] { makeForm(kCodecsDat); });
        const std::string warning = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(headless::messageBoxes().empty()) << what;
        EXPECT_NE(warning.find(systemReg), std::string::npos) << what;
        EXPECT_EQ(form_->CodecNamn("XVID"), "XviD MPEG-4") << what;
    }

    // A registry that parses, full of codec registrations with random names.
    std::string reg = "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n";
    const std::string icm = "[System\\\\CurrentControlSet\\\\Control\\\\MediaResources\\\\icm\\\\";
    int keys = 0;
    while (reg.size() < (5u << 20)) {
        std::string name;
        for (int i = 0; i < 9; ++i)
            name.push_back(static_cast<char>('A' + rng() % 26));
        reg += icm + (keys % 2 ? "vidc." + name.substr(0, 4) : name) + "] 1797908443\n\"FriendlyName\"=\"" + name +
               "\"\n\"Driver\"=\"" + name + ".dll\"\n\n";
        ++keys;
    }
    testsupport::writeFile(systemReg, reg);
    platform::posix::forgetCachedRegistry();
    headless::reset();
    timed("system.reg of 5 MB of codec registrations", [&] { makeForm(kCodecsDat); });
    EXPECT_TRUE(headless::messageBoxes().empty());
    EXPECT_GT(form_->AntalCodecs, 1000);
}

} // namespace
