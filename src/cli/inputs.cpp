#include "cli/inputs.h"

#include "cli/output.h"
#include "platform/base/error.h"
#include "platform/base/utf16.h"
#include "platform/system/file_tree.h"
#include "platform/system/system.h"
#include "platform/system/wildcards.h"

namespace cli {
namespace {

// A list as UTF-8, however Windows wrote it: after a UTF-8 byte-order mark,
// or in UTF-16 (either byte order) after its mark. Without a mark the bytes
// are taken as they are.
std::string listText(const std::string& bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return bytes.substr(3);
    if (bytes.starts_with("\xFF\xFE"))
        return platform::fromUtf16(std::string_view(bytes).substr(2), platform::ByteOrder::LittleEndian);
    if (bytes.starts_with("\xFE\xFF"))
        return platform::fromUtf16(std::string_view(bytes).substr(2), platform::ByteOrder::BigEndian);
    return bytes;
}

// The names of a list: one per line (CR LF also ends a line), or separated
// by NUL characters; empty names are passed over (a list that ends with its
// separator, blank lines).
std::vector<std::string> splitList(const std::string& text, char separator)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        std::size_t nameEnd = end;
        if (separator == '\n' && nameEnd > start && text[nameEnd - 1] == '\r')
            --nameEnd;
        if (nameEnd > start)
            names.push_back(text.substr(start, nameEnd - start));
        start = end + 1;
    }
    return names;
}

} // namespace

Inputs filesToCheck(const Options& options)
{
    Inputs in;
    const auto add = [&](const std::string& given) {
        const std::string name = platform::nativeSeparators(given);
        if (!options.recursive || !platform::isDirectory(name)) {
            in.files.push_back(name);
            return;
        }
        for (std::string& file : platform::filesBeneath(name, [&](const std::string& folder, const std::string& reason) {
                 writeMessage("Kan inte läsa \"" + folder + "\": " + reason);
                 in.folderUnread = true;
             }))
            in.files.push_back(std::move(file));
    };
    for (const Source& source : options.sources) {
        if (!source.list) {
            // A pattern's folders count only where folders are walked.
            const platform::ExpandedNames expanded = platform::expandWildcards({source.name}, options.recursive);
            for (const std::string& pattern : expanded.unmatched) {
                writeMessage(platform::unmatchedPatternText(pattern));
                in.patternUnmatched = true;
            }
            for (const std::string& name : expanded.names)
                add(name);
            continue;
        }
        std::string text;
        try {
            text = platform::readNameList(source.name);
        } catch (const platform::Error& e) {
            writeMessage(e.what());
            in.listUnread = true;
            return in;
        }
        for (const std::string& name : splitList(listText(text), options.nullSeparated ? '\0' : '\n'))
            add(name);
    }
    return in;
}

} // namespace cli
