/*
 * Derives two folders from the executable's directory and returns the first Codecs.dat found in
 * them; search and failure text share codecListFolders(), so the message names the folders
 * actually tried.
 */
#include "catalogue/codec_list.h"

#include "build_config.h"
#include "platform/system/system.h"

std::vector<std::string> codecListFolders()
{
    const std::string beside = platform::executableDirectory();
    return {beside, platform::nativeSeparators(beside + KLIPPVY_DATA_FROM_PROGRAMS + platform::pathSeparator())};
}

std::string findCodecList()
{
    for (const std::string& folder : codecListFolders()) {
        const std::string found = platform::findFileIgnoringCase(folder + "Codecs.dat");
        if (!found.empty())
            return found;
    }
    return {};
}

std::string codecListMissingText()
{
    const std::vector<std::string> folders = codecListFolders();
    // Indexes 0 and 1 directly, so codecListFolders() must keep returning at least two folders.
    return "Hittar inte codec-listan Codecs.dat, varken i \"" + folders[0] + "\" eller i \"" + folders[1] +
           "\". AVI-filernas CODEC kan bara namnges efter de installerade codec-drivrutinerna.";
}
