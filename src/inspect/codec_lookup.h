#pragma once
// Names a video codec by its FourCC for the readers. A lookup is only read
// while films are checked, so one may serve several checks at once.
#include <string>

class CodecLookup {
public:
    virtual ~CodecLookup() = default;
    // The display name of the codec, or "Okänd CODEC [" + fourcc + "]".
    virtual std::string codecName(const std::string& fourcc) const = 0;
};
