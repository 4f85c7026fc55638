#pragma once
// The open-file dialog. The filter is in the classic form
// "Name|*.a; *.b|Other|*.*": pairs of a display name and patterns separated
// by ";". Backends match the patterns without regard to letter case.
#include <string>
#include <vector>

#include "platform/front/control.h"

namespace platform {

struct FileFilter {
    std::string name;
    std::vector<std::string> patterns; // "*.avi", "*.*"
    // A filter for programs ("*.exe"): where programs carry no such
    // extension, the files the system may run are listed too.
    bool programs = false;
};

// Splits "Name|pat; pat|Name|pat" into its filters; patterns are trimmed.
// A field where a name should stand that holds only patterns ("Program|
// *.exe|*.part|Alla filer|*.*") has lost its name: it is passed over, so
// the pairs after it keep their names.
std::vector<FileFilter> parseFilter(const std::string& filter);

// Whether a file name matches a pattern of the filter ("*" and "?"),
// without regard to case of A to Z. "*.*" matches every name, also one
// without a dot.
bool matchesPattern(const std::string& fileName, const std::string& pattern);

class OpenFileDialog : public Component {
public:
    const std::string& filter() const { return filter_; }
    void setFilter(std::string filter) { filter_ = std::move(filter); }
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    bool multiSelect() const { return multiSelect_; }
    void setMultiSelect(bool on) { multiSelect_ = on; }
    // The folder the dialog opens in (when it still is one); after a
    // confirmed choice, the folder the choice was made in.
    const std::string& folder() const { return folder_; }
    void setFolder(std::string folder) { folder_ = std::move(folder); }

    // Shows the dialog; true when the user confirmed a choice.
    bool execute();

    // The chosen files' full paths, in the dialog's order.
    const std::vector<std::string>& files() const { return files_; }
    // The first chosen file, or empty.
    std::string fileName() const { return files_.empty() ? std::string() : files_.front(); }

    // For backends.
    void setFiles(std::vector<std::string> files) { files_ = std::move(files); }

private:
    std::string filter_;
    std::string title_;
    bool multiSelect_ = false;
    std::string folder_;
    std::vector<std::string> files_;
};

} // namespace platform
