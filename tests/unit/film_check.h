#pragma once
// The file check of a fixture film with the project's own codec list, its
// row and messages; a made film that counts the bytes read from it, and a
// header reader run over one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "inspect/bounded_reader.h"
#include "inspect/container_readers.h"
#include "inspect/file_check.h"
#include "platform/base/ascii_case.h"
#include "platform/base/file_stream.h"
#include "platform/base/ini_file.h"
#include "test_support.h"

namespace filmcheck {

inline std::string fixture(const std::string& name)
{
    return std::string(KLIPPVY_FIXTURES) + "/" + name;
}

// Names codecs by the Desc of the project's own codec list.
class CodecsDatLookup : public CodecLookup {
public:
    CodecsDatLookup() : dat_(std::string(KLIPPVY_SOURCE_DIR) + "/data/Codecs.dat") {}
    std::string codecName(const std::string& fourcc) const override
    {
        for (const std::string& s : dat_.sections())
            if (platform::equalsIgnoringAsciiCase(s, fourcc))
                return dat_.readString(s, "Desc", "");
        return "Okänd CODEC [" + fourcc + "]";
    }

private:
    platform::IniFile dat_;
};

class RecordingHost : public CheckHost {
public:
    bool containers = true;
    std::vector<std::pair<std::string, std::string>> messages;
    bool readContainers() const override { return containers; }
    bool countWholeFile() const override { return true; }
    void showMessage(const std::string& text, const std::string& caption) override
    {
        messages.emplace_back(caption, text);
    }
};

struct Checked {
    FilmRow row;
    TFilmInfo info;
    std::vector<std::pair<std::string, std::string>> messages; // caption, text
    // Codec, picture, length, frame rate, sound.
    std::array<std::string, 5> columns() const
    {
        return {row.subItems[1], row.subItems[2], row.subItems[3], row.subItems[4], row.subItems[5]};
    }
};

inline Checked check(const std::string& path, bool containers = true)
{
    static const CodecsDatLookup codecs;
    Checked c;
    RecordingHost host;
    host.containers = containers;
    checkFile(path, c.row, c.info, codecs, host);
    c.messages = host.messages;
    return c;
}

// A fixture film and the row the readers give it.
struct FixtureRow {
    const char* file;
    std::array<std::string, 5> columns; // codec, picture, length, frame rate, sound
    const char* container;
    const char* audioCodec; // the dialog's name
    int frames;             // the running time over the frame duration
};

inline void expectFixtureRow(const FixtureRow& e)
{
    SCOPED_TRACE(e.file);
    const Checked c = check(fixture(e.file));
    EXPECT_EQ(c.columns(), e.columns);
    EXPECT_EQ(c.info.container.container, e.container);
    EXPECT_EQ(c.info.LjudNamn, e.audioCodec);
    EXPECT_EQ(c.info.Frames, e.frames);
    EXPECT_TRUE(c.messages.empty());
}

// The one message the check of `path` showed, its "@" standing for the
// path; or none, when `caption` is empty.
inline void expectToldOnce(const Checked& c, const std::string& path, const std::string& caption, std::string text)
{
    if (caption.empty()) {
        EXPECT_TRUE(c.messages.empty());
        return;
    }
    text.replace(text.find('@'), 1, path);
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(c.messages[0], (std::pair<std::string, std::string>{caption, text}));
}

// Every cut of the fixture, at steps that grow by 1/`stepDivisor` of the
// cut, gives a row and no error, of at most three seconds.
inline void expectCutsGetASaneRow(const testsupport::TempDir& dir, const std::string& name, std::size_t stepDivisor)
{
    const std::string whole = testsupport::readFile(fixture(name));
    const std::string path = testsupport::utf8(dir.path() / name);
    for (std::size_t cut = 0; cut < whole.size(); cut += 1 + cut / stepDivisor) {
        SCOPED_TRACE(name + " cut at " + std::to_string(cut));
        testsupport::writeFile(path, whole.substr(0, cut));
        Checked c;
        ASSERT_NO_THROW(c = check(path));
        EXPECT_GE(c.info.Bredd, 0);
        EXPECT_GE(c.info.Langd, 0);
        EXPECT_LE(c.info.Langd, 3);
    }
}

using ByteAt = std::function<std::uint8_t(std::int64_t)>;

// The bytes of a film of `size` bytes: `head` at its start, `tail` at its
// end and `filler` repeated between.
inline ByteAt headThenFiller(std::string head, std::string filler, std::string tail = {}, std::int64_t size = 0)
{
    return [head = std::move(head), filler = std::move(filler), tail = std::move(tail), size](std::int64_t at) {
        const auto headSize = static_cast<std::int64_t>(head.size());
        const std::int64_t tailAt = size - static_cast<std::int64_t>(tail.size());
        if (at < headSize)
            return static_cast<std::uint8_t>(head[static_cast<std::size_t>(at)]);
        if (!tail.empty() && at >= tailAt)
            return static_cast<std::uint8_t>(tail[static_cast<std::size_t>(at - tailAt)]);
        return static_cast<std::uint8_t>(
            filler[static_cast<std::size_t>((at - headSize) % static_cast<std::int64_t>(filler.size()))]);
    };
}

// A film of `size` bytes whose content a function gives, byte by byte;
// counts the bytes read.
class MadeFile : public platform::FileSource {
public:
    MadeFile(std::int64_t size, ByteAt byteAt, std::int64_t& counted)
        : size_(size), byteAt_(std::move(byteAt)), counted_(counted)
    {
    }
    std::size_t read(void* buffer, std::size_t count) override
    {
        const auto n = static_cast<std::size_t>(std::clamp<std::int64_t>(size_ - position_, 0, std::int64_t(count)));
        auto* out = static_cast<std::uint8_t*>(buffer);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = byteAt_(position_ + static_cast<std::int64_t>(i));
        position_ += static_cast<std::int64_t>(n);
        counted_ += static_cast<std::int64_t>(n);
        return n;
    }
    void seek(std::int64_t position) override { position_ = position; }
    std::int64_t position() override { return position_; }
    std::int64_t size() override { return size_; }

private:
    std::int64_t size_;
    std::int64_t position_ = 0;
    ByteAt byteAt_;
    std::int64_t& counted_;
};

struct ReaderRun {
    bool read = false;
    std::int64_t bytes = 0;
    ContainerFacts facts;
};

// Runs the reader over a made file through a real file stream.
inline ReaderRun runReader(bool (*reader)(BoundedReader&, ContainerFacts&), std::int64_t size, const ByteAt& byteAt,
                           std::int64_t allowance = kContainerReadAllowance)
{
    ReaderRun run;
    platform::setFileOpenerForTesting([&](const std::string&) {
        return std::make_unique<MadeFile>(size, byteAt, run.bytes);
    });
    {
        platform::FileStream file("made");
        BoundedReader bounded(file, size, allowance);
        run.read = reader(bounded, run.facts);
    }
    platform::setFileOpenerForTesting({});
    return run;
}

} // namespace filmcheck
