// The file check on one file, with no window: its type decision and every
// reader it calls run as in the program, over a host that records what the
// check tells it. Byte 0 picks the extension (and whether the pictures are
// counted through the whole file); the rest is the file.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "catalogue/codec_catalogue.h"
#include "fuzz_support.h"
#include "inspect/file_check.h"
#include "platform/base/ini_file.h"

namespace {

using fuzzsupport::workDir;

const CodecCatalogue& catalogue()
{
    static const CodecCatalogue built = [] {
        const std::string path = workDir().file("Codecs.dat");
        fuzzsupport::writeFile(path, "[XVID]\nDesc=XviD\n[divx]\nDesc=DivX\n[MJPG]\nDesc=Motion JPEG\n");
        CodecCatalogue c;
        buildCatalogue(c, platform::IniFile(path));
        return c;
    }();
    return built;
}

class RecordingHost : public CheckHost {
public:
    explicit RecordingHost(bool wholeFile) : wholeFile_(wholeFile) {}

    int prepared = 0;
    int scansStarted = 0;
    int scansEnded = 0;
    bool scanning = false;
    std::vector<std::string> captions;

    void rowPrepared(const FilmRow&) override { ++prepared; }
    void rowTextChanged(const FilmRow&, int index) override { FUZZ_CHECK(index >= 1 && index < kFilmRowSubItems); }
    void showMessage(const std::string&, const std::string& caption) override { captions.push_back(caption); }
    void scanStarted() override
    {
        FUZZ_CHECK(!scanning);
        scanning = true;
        ++scansStarted;
    }
    bool countWholeFile() const override { return wholeFile_; }
    void scanEnded() override
    {
        FUZZ_CHECK(scanning);
        scanning = false;
        ++scansEnded;
    }

private:
    bool wholeFile_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const char* const kExt[] = {".avi", ".mpg", ".mpeg", ".mp3", ".dat", ".bin", "", ".AVI"};
    const std::string path = workDir().file("film") + kExt[data[0] & 7];
    fuzzsupport::writeFile(path, {reinterpret_cast<const char*>(data + 1), size - 1});

    RecordingHost host(!(data[0] & 8));
    FilmRow row;
    TFilmInfo info;
    try {
        checkFile(path, row, info, CatalogueLookup(catalogue()), host);
    } catch (const std::exception& e) {
        // A file that can be read is checked without an error.
        std::fprintf(stderr, "%s\n", e.what());
        FUZZ_CHECK(!"the file check raised");
    }

    FUZZ_CHECK(host.prepared == 1);
    FUZZ_CHECK(row.caption == path);
    for (const std::string& text : row.subItems)
        FUZZ_CHECK(text != "Kollar...");
    FUZZ_CHECK(row.subItems[1] == info.Codec);
    FUZZ_CHECK(host.scansStarted == host.scansEnded && host.scansStarted <= 1);
    // Only the two format messages can appear.
    for (const std::string& caption : host.captions)
        FUZZ_CHECK(caption == "Info" || caption == "Formatfel");
    return 0;
}
