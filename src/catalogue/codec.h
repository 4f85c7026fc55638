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
