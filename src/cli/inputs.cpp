#include "cli/inputs.h"

#include "cli/output.h"
#include "platform/base/error.h"
#include "platform/system/file_tree.h"

namespace cli {
namespace {

// The names of a list: one per line, or separated by NUL characters; empty
// names are passed over (a list that ends with its separator, blank lines).
std::vector<std::string> splitList(const std::string& text, char separator)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

} // namespace

Inputs filesToCheck(const Options& options)
{
    Inputs in;
    const auto add = [&](const std::string& name) {
        if (!options.recursive || !platform::isDirectory(name)) {
            in.files.push_back(name);
            return;
        }
        for (std::string& file : platform::filesBeneath(name, [&](const std::string& folder, const std::string& reason) {
                 writeMessage("Kan inte läsa katalogen \"" + folder + "\": " + reason);
                 in.folderUnread = true;
             }))
            in.files.push_back(std::move(file));
    };
    for (const Source& source : options.sources) {
        if (!source.list) {
            add(source.name);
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
        for (const std::string& name : splitList(text, options.nullSeparated ? '\0' : '\n'))
            add(name);
    }
    return in;
}

} // namespace cli
