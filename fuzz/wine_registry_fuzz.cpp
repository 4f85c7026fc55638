// Wine registry files as anything. Byte 0 picks the file the rest becomes
// (the prefix's system.reg or user.reg, or the program's own), then:
// - the parser's tree is walked: every key is found again by its path and
//   every value by its name, and a value written into the text reads back;
// - the program runs over it: the main window is created (settings load,
//   registry merge, discovery) and closed (settings store).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "fuzz_support.h"
#include "platform/base/error.h"
#include "platform/front/events.h"
#include "platform/ui/headless/headless.h"
#include "platform/system/posix/wine_registry.h"
#include "platform/system/posix/wine_registry_file.h"
#include "platform/system/registry.h"
#include "shell/avi_form.h"

namespace {

using fuzzsupport::workDir;
using platform::posix::RegistryFile;
using platform::posix::RegistryValue;

// Removes the files of the directory whose names begin with prefix.
void removeMatching(const std::string& dir, const std::string& prefix)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            std::filesystem::remove_all(entry.path(), ec);
}

std::string keyPath(const RegistryFile& f, std::int32_t k)
{
    std::string path;
    for (; k > 0; k = f.key(k).parent)
        path = path.empty() ? f.key(k).name : f.key(k).name + "\\" + path;
    return path;
}

bool sameValue(const RegistryValue& a, const RegistryValue& b)
{
    return a.type == b.type && a.text == b.text && a.data == b.data;
}

// Every key is found again by its path and every value by its name.
void walkKeys(const RegistryFile& f)
{
    std::vector<std::int32_t> todo{0};
    int visited = 0;
    while (!todo.empty() && visited < 2000) {
        const std::int32_t k = todo.back();
        todo.pop_back();
        ++visited;
        const std::string path = keyPath(f, k);
        FUZZ_CHECK(f.find(path) == k);
        for (const RegistryValue& v : f.key(k).values)
            FUZZ_CHECK(f.findValue(k, v.name) != nullptr);
        (void)f.resolve(path);
        for (const std::int32_t child : f.key(k).children) {
            FUZZ_CHECK(f.key(child).parent == k);
            todo.push_back(child);
        }
    }
}

// Read in pieces (one key block each, cut where the program's reader may
// cut) and limited to a subtree, the text keeps keys that the whole
// tolerant parse has, with the same values.
void comparePieces(const std::string& content, const RegistryFile& tolerant, const std::string& subtree)
{
    std::size_t at = 0;
    const auto next = [&](std::string& piece) {
        if (at >= content.size())
            return false;
        // Before the next line that begins with "[" and may begin a piece.
        std::size_t cut = content.find("\n[", at);
        while (cut != std::string::npos &&
               RegistryFile::lastPieceEnd(std::string_view(content).substr(at, cut + 2 - at)) != cut + 1 - at)
            cut = content.find("\n[", cut + 1);
        cut = cut == std::string::npos ? content.size() : cut + 1;
        piece.assign(content, at, cut - at);
        at = cut;
        return true;
    };
    const RegistryFile limited = RegistryFile::parseSubtrees(next, "fuzz.reg", {subtree});
    std::vector<std::int32_t> todo{0};
    for (int visited = 0; !todo.empty() && visited < 2000; ++visited) {
        const std::int32_t k = todo.back();
        todo.pop_back();
        const std::int32_t whole = tolerant.find(keyPath(limited, k));
        FUZZ_CHECK(whole >= 0);
        const auto& mine = limited.key(k).values;
        const auto& theirs = tolerant.key(whole).values;
        FUZZ_CHECK(mine.size() <= theirs.size());
        for (const RegistryValue& v : mine) {
            const RegistryValue* w = tolerant.findValue(whole, v.name);
            FUZZ_CHECK(w != nullptr);
        }
        for (const std::int32_t child : limited.key(k).children)
            todo.push_back(child);
    }
    // And every key the whole reading states at or under the subtree is
    // there, with the same values in the same order.
    const std::string folded = platform::posix::foldRegistryName(platform::posix::normalizeRegistryPath(subtree));
    todo = {0};
    for (int visited = 0; !todo.empty() && visited < 2000; ++visited) {
        const std::int32_t k = todo.back();
        todo.pop_back();
        for (const std::int32_t child : tolerant.key(k).children)
            todo.push_back(child);
        const std::string path = keyPath(tolerant, k);
        const std::string name = platform::posix::foldRegistryName(path);
        if (k == 0 || !tolerant.key(k).stated || !(name == folded || name.starts_with(folded + "\\")))
            continue;
        const std::int32_t mine = limited.find(path);
        FUZZ_CHECK(mine >= 0);
        const auto& theirs = tolerant.key(k).values;
        FUZZ_CHECK(limited.key(mine).values.size() == theirs.size());
        for (std::size_t v = 0; v < theirs.size(); ++v)
            FUZZ_CHECK(sameValue(limited.key(mine).values[v], theirs[v]));
    }
}

// Whether the text parses strictly; walks its tree when it does, and the
// tolerant one always. Tolerant parsing never fails, and passes over nothing
// in a text that parses strictly (it also takes some that do not).
bool walkTree(const std::string& content, std::string_view extra)
{
    const RegistryFile tolerant = RegistryFile::parse(content, "fuzz.reg", RegistryFile::Parsing::Tolerant);
    FUZZ_CHECK((tolerant.skippedLines() == 0) == tolerant.problem().empty());
    comparePieces(content, tolerant, "Software\\Kanalgrus\\Klippvu");
    if (!tolerant.key(0).children.empty())
        comparePieces(content, tolerant, tolerant.key(tolerant.key(0).children.front()).name);
    std::optional<RegistryFile> parsed;
    try {
        parsed.emplace(RegistryFile::parse(content, "fuzz.reg"));
    } catch (const platform::Error&) {
        walkKeys(tolerant);
        return false;
    }
    FUZZ_CHECK(tolerant.skippedLines() == 0);
    walkKeys(*parsed);
    const RegistryFile& f = *parsed;

    // A value written into a key (existing or new) reads back as written.
    RegistryValue v;
    v.name = std::string(extra.substr(0, extra.size() / 2));
    v.data = std::string(extra.substr(extra.size() / 2));
    v.type = platform::posix::kRegSz;
    v.text = true;
    for (const std::string& path : {keyPath(f, static_cast<std::int32_t>(f.key(0).children.empty() ? 0 : f.key(0).children.back())),
                                    std::string("Software\\Kanalgrus\\Klippvu")}) {
        if (path.empty())
            continue;
        RegistryFile again;
        const std::string text = f.withValue(path, v);
        try {
            again = RegistryFile::parse(text, "again.reg");
        } catch (const platform::Error& e) {
            std::fprintf(stderr, "written text does not parse: %s\n", e.what());
            FUZZ_CHECK(false);
        }
        const RegistryValue* back = again.findValue(again.find(path), v.name);
        FUZZ_CHECK(back != nullptr && sameValue(*back, v));
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string files[] = {
        workDir().file("prefix/system.reg"),
        workDir().file("prefix/user.reg"),
        workDir().file("config/klippvy/system.reg"),
        workDir().file("config/klippvy/user.reg"),
    };
    for (const std::string& f : files) {
        ::unlink(f.c_str());
        ::unlink((f + ".lock").c_str());
    }
    // Own files that could not be parsed are moved aside, never deleted.
    removeMatching(workDir().file("config/klippvy"), "system.reg.broken-");
    removeMatching(workDir().file("config/klippvy"), "user.reg.broken-");
    static const bool quiet = [] {
        platform::posix::setRegistryWarningHandlerForTesting([](const std::string& text) { FUZZ_CHECK(!text.empty()); });
        return true;
    }();
    (void)quiet;
    const std::string content(reinterpret_cast<const char*>(data + 1), size - 1);
    fuzzsupport::writeFile(files[data[0] & 3], content);
    platform::posix::forgetCachedRegistry();

    const int target = data[0] & 3;
    const bool parses = walkTree(content, std::string_view(content).substr(0, 24));
    // Without a prefix system.reg nothing stands in the way of storing the
    // settings: an own file that does not parse is moved aside.
    (void)parses;
    const bool storeMustWork = target != 0;

    static const std::string codecs = [] {
        const std::string p = workDir().file("Codecs.dat");
        fuzzsupport::writeFile(p, "[XVID]\nDesc=x\n[cvid]\n[MRLE]\n[iv50]\nDLL=a.dll\n");
        return p;
    }();
    platform::headless::reset();
    {
        TAviForm form(codecs);
        FUZZ_CHECK(form.Codecs.size() >= static_cast<std::size_t>(form.AntalCodecs));
        for (std::int32_t i = 0; i < form.AntalCodecs; ++i)
            (void)form.CodecNamn(form.Codecs[static_cast<std::size_t>(i)].FourCC);
        form.CMPEG.setChecked(data[0] & 4);
        form.PreviewerPath = content.substr(0, 16);
        platform::dispatch([&] { form.FormCloseQuery(); });
    }

    platform::posix::forgetCachedRegistry();
    if (storeMustWork) {
        platform::Registry reg(platform::RootKey::LocalMachine);
        FUZZ_CHECK(reg.openKeyReadOnly("\\Software\\Kanalgrus\\Klippvu"));
        FUZZ_CHECK(reg.readInteger("CheckMPEG") == ((data[0] & 4) ? 1 : 0));
        const std::string previewer = content.substr(0, 16);
        FUZZ_CHECK(reg.readString("Previewer") == previewer.substr(0, previewer.find('\0')));
    }
    return 0;
}
