#pragma once
// A codec lookup that tells after each name it gives, on the thread of the
// check that asked: so the checker knows which file first needed the codec
// catalogue.
#include <functional>
#include <string>
#include <utility>

#include "inspect/codec_lookup.h"

namespace cli {

class UseNoticingLookup : public CodecLookup {
public:
    template <typename F>
    UseNoticingLookup(const CodecLookup& lookup, F&& used) : lookup_(lookup), used_(std::forward<F>(used))
    {
    }
    std::string codecName(const std::string& fourcc) const override
    {
        std::string name = lookup_.codecName(fourcc);
        used_();
        return name;
    }

private:
    const CodecLookup& lookup_;
    std::function<void()> used_;
};

} // namespace cli
