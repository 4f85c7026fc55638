// The H.264 and HEVC sequence parameter sets, written bit by bit: the
// cropped picture size, the VUI timing and a field rate shown as its frame
// rate, emulation prevention bytes, and sets cut short.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "inspect/h26x_sps.h"

namespace {

// Writes bits and Exp-Golomb numbers, then the NAL unit with its emulation
// prevention bytes.
class BitWriter {
public:
    BitWriter& bits(std::uint64_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i)
            bits_.push_back((v >> i & 1) != 0);
        return *this;
    }
    BitWriter& ue(std::uint32_t v)
    {
        const std::uint64_t x = std::uint64_t(v) + 1;
        int length = 0;
        while (x >> length)
            ++length;
        return bits(0, length - 1).bits(x, length);
    }
    std::vector<std::uint8_t> nal(std::vector<std::uint8_t> header) const
    {
        std::vector<std::uint8_t> raw;
        for (std::size_t i = 0; i < bits_.size(); i += 8) {
            std::uint8_t b = 0;
            for (std::size_t k = 0; k < 8; ++k)
                b = std::uint8_t(b << 1 | (i + k < bits_.size() && bits_[i + k] ? 1 : 0));
            raw.push_back(b);
        }
        int zeros = 0;
        for (std::uint8_t b : raw) {
            if (zeros == 2 && b <= 3) {
                header.push_back(3);
                zeros = 0;
            }
            header.push_back(b);
            zeros = b == 0 ? zeros + 1 : 0;
        }
        return header;
    }

private:
    std::vector<bool> bits_;
};

// An H.264 baseline set of 720 x 576 coded as fields (frame_mbs_only 0), with
// a time scale of 50 ticks a second: 25 frames.
std::vector<std::uint8_t> interlacedH264(bool cropping)
{
    BitWriter w;
    w.bits(66, 8).bits(0, 8).bits(30, 8).ue(0); // profile, constraints, level, id
    w.ue(0).ue(2).ue(1).bits(0, 1);             // frame num, POC type 2, references, gaps
    w.ue(44).ue(17).bits(0, 1).bits(0, 1).bits(1, 1); // 45 x 18 units, fields, no MBAFF
    if (cropping)
        w.bits(1, 1).ue(0).ue(0).ue(0).ue(4); // 4 x 2 x 2 = 16 lines off the bottom
    else
        w.bits(0, 1);
    w.bits(1, 1).bits(0, 4);                      // VUI: nothing before the timing
    w.bits(1, 1).bits(1, 32).bits(50, 32).bits(1, 1); // timing: 1 tick of 50
    return w.nal({0x67});
}

// An HEVC set of 1920 x 540 fields (field_seq_flag), 50 fields a second.
std::vector<std::uint8_t> fieldHevc()
{
    BitWriter w;
    w.bits(0, 4).bits(0, 3).bits(1, 1); // VPS id, one sub-layer, nesting
    w.bits(0, 2).bits(0, 1).bits(1, 5).bits(0x60000000, 32).bits(0, 48).bits(120, 8); // PTL
    w.ue(0).ue(1).ue(1920).ue(540).bits(0, 1); // id, 4:2:0, size, no window
    w.ue(0).ue(0).ue(4).bits(1, 1).ue(1).ue(0).ue(0); // depths, POC bits, ordering
    w.ue(0).ue(3).ue(0).ue(3).ue(0).ue(0);            // block sizes and depths
    w.bits(0, 1).bits(0, 1).bits(0, 1).bits(0, 1);    // scaling, AMP, SAO, PCM
    w.ue(1).ue(1).ue(0).ue(0).bits(1, 1);             // one short-term set: -1
    w.bits(0, 1).bits(0, 1).bits(0, 1);               // long-term, TMVP, smoothing
    w.bits(1, 1).bits(0, 4).bits(0, 1);               // VUI, nothing before, neutral chroma
    w.bits(1, 1).bits(1, 1).bits(0, 1);               // field_seq, frame-field info, no window
    w.bits(1, 1).bits(1, 32).bits(50, 32);            // timing
    return w.nal({0x42, 0x01});
}

TEST(H26xSpsTest, SizesAndRatesOfFields)
{
    const auto whole = interlacedH264(false);
    const auto h264 = parseH264Sps(whole.data(), whole.size());
    ASSERT_TRUE(h264);
    EXPECT_EQ(h264->width, 720);
    EXPECT_EQ(h264->height, 576); // 18 units of two fields' 16 lines
    EXPECT_DOUBLE_EQ(h264->fps, 25.0);
    EXPECT_TRUE(h264->interlaced);

    const auto cropped = interlacedH264(true);
    const auto crop = parseH264Sps(cropped.data(), cropped.size());
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->height, 560);

    const auto fields = fieldHevc();
    const auto hevc = parseHevcSps(fields.data(), fields.size());
    ASSERT_TRUE(hevc);
    EXPECT_EQ(hevc->width, 1920);
    EXPECT_EQ(hevc->height, 540);
    EXPECT_DOUBLE_EQ(hevc->fps, 25.0); // 50 fields a second
}

TEST(H26xSpsTest, EmulationPreventionAndCutSets)
{
    // 00 00 03 01 stands for 00 00 01.
    const std::uint8_t escaped[] = {0x67, 0, 0, 3, 1, 0, 0, 3, 0, 7};
    EXPECT_EQ(unescapeNal(escaped, sizeof escaped), (std::vector<std::uint8_t>{0x67, 0, 0, 1, 0, 0, 0, 7}));

    const auto whole = interlacedH264(true);
    for (std::size_t cut = 0; cut + 1 < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        const auto sps = parseH264Sps(whole.data(), cut);
        // Cut before the cropping is read, nothing; after it, the size
        // without the timing.
        if (sps) {
            EXPECT_EQ(sps->height, 560);
        }
    }
    const auto fields = fieldHevc();
    for (std::size_t cut = 0; cut + 1 < fields.size(); ++cut) {
        const auto sps = parseHevcSps(fields.data(), cut);
        if (sps) {
            EXPECT_EQ(sps->width, 1920);
        }
    }
    // Not a parameter set at all.
    EXPECT_FALSE(parseH264Sps(fields.data(), fields.size()));
    EXPECT_FALSE(parseHevcSps(whole.data(), whole.size()));
}

} // namespace
