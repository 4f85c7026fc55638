#pragma once
#include <string>

// One entry of the codec catalogue.
struct TCodec {
    std::string FourCC;   // as found; compared without regard to case
    std::string Namn;     // display name
    std::string DLL;      // driver file, relative to the system directory
    std::string Provider; // maker; kept, not shown
    std::string Homepage;
};

// Whether a driver name is a file name in the system directory: no path
// separator or drive, and neither "." nor "..". An entry whose driver name
// is not is taken as not installed.
inline bool isFileNameInSystemDirectory(const std::string& dll)
{
    return !dll.empty() && dll != "." && dll != ".." && dll.find_first_of("/\\:") == std::string::npos;
}
