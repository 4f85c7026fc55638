// H.264 and HEVC sequence parameter sets, read as far as the VUI timing.
#include "inspect/h26x_sps.h"

#include <algorithm>

#include "inspect/bit_reader.h"

namespace {

// Sizes beyond any real picture are taken as a damaged set.
constexpr std::uint32_t kMaxDimension = 16384;

// Reads past one H.264 scaling list of `size` entries. The values are followed only because they
// decide how many deltas are present.
void skipScalingList(BitReader& r, int size)
{
    std::int64_t last = 8, next = 8;
    for (int j = 0; j < size && !r.overrun(); ++j) {
        // Once `next` is 0 the list holds no further deltas, and reading more would lose the
        // position. The double remainder keeps a negative sum in 0 to 255: 8 with a delta of -10
        // gives 254.
        if (next != 0)
            next = ((last + r.se()) % 256 + 256) % 256;
        last = next == 0 ? last : next;
    }
}

// aspect ratio, overscan, video signal type and chroma location: the VUI
// fields before the timing, the same in H.264 and HEVC.
void skipVuiStart(BitReader& r)
{
    // The eight-bit index is there only when the flag is set, and 255 means that a 16-bit width
    // and a 16-bit height follow.
    if (r.bit() && r.bits(8) == 255) // aspect_ratio_idc, Extended_SAR
        r.skip(32);
    if (r.bit()) // overscan_info_present_flag
        r.skip(1);
    // Three bits of video format and the range flag, then, behind a flag of their own, three
    // eight-bit colour codes.
    if (r.bit()) { // video_signal_type_present_flag
        r.skip(4);
        if (r.bit())
            r.skip(24);
    }
    if (r.bit()) { // chroma_loc_info_present_flag
        r.ue();
        r.ue();
    }
}

// Rejects an empty picture, including one whose cropping took everything away, and sides above
// kMaxDimension.
bool sane(const SpsFacts& f)
{
    return f.width > 0 && f.height > 0 && f.width <= int(kMaxDimension) && f.height <= int(kMaxDimension);
}

} // namespace

// Removes the 3 that an encoder puts after two zero bytes, so 00 00 03 01 becomes 00 00 01. Both
// parsers need this first, as a byte left in would shift each bit after it.
std::vector<std::uint8_t> unescapeNal(const std::uint8_t* nal, std::size_t size)
{
    std::vector<std::uint8_t> out;
    out.reserve(size);
    int zeros = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (zeros >= 2 && nal[i] == 3) {
            // Counting starts again after a dropped byte, so in 00 00 03 00 00 03 both threes go.
            zeros = 0;
            continue;
        }
        zeros = nal[i] == 0 ? zeros + 1 : 0;
        out.push_back(nal[i]);
    }
    return out;
}

std::optional<SpsFacts> parseH264Sps(const std::uint8_t* nal, std::size_t size)
{
    const std::vector<std::uint8_t> rbsp = unescapeNal(nal, size);
    // The low five bits of the one-byte unit header hold the type, 7 for a sequence parameter set;
    // the bit reader starts after that byte.
    if (rbsp.size() < 4 || (rbsp[0] & 0x1f) != 7)
        return std::nullopt;
    BitReader r(rbsp.data() + 1, rbsp.size() - 1);
    const std::uint32_t profile = r.bits(8);
    r.skip(16); // constraint flags, level
    r.ue();     // seq_parameter_set_id
    // Profiles outside the list below do not carry this field and use 4:2:0, which is 1.
    std::uint32_t chroma = 1;
    bool separatePlanes = false;
    switch (profile) {
    case 100: case 110: case 122: case 244: case 44: case 83: case 86:
    case 118: case 128: case 138: case 139: case 134: case 135:
        chroma = r.ue();
        if (chroma > 3)
            return std::nullopt;
        if (chroma == 3)
            separatePlanes = r.bit();
        r.ue(); // bit depths
        r.ue();
        r.skip(1); // qpprime_y_zero_transform_bypass_flag
        if (r.bit()) { // seq_scaling_matrix_present_flag
            // Twelve lists for 4:4:4, otherwise eight. The first six are 4x4 with 16 entries, the
            // rest 8x8 with 64.
            for (int i = 0; i < (chroma != 3 ? 8 : 12); ++i)
                if (r.bit())
                    skipScalingList(r, i < 6 ? 16 : 64);
        }
        break;
    default:
        break;
    }
    r.ue(); // log2_max_frame_num_minus4
    // Each picture order type brings its own fields, and they must be passed exactly to reach the
    // size. The cap of 255 also bounds the loop over the cycle.
    const std::uint32_t pocType = r.ue();
    if (pocType == 0) {
        r.ue();
    } else if (pocType == 1) {
        r.skip(1);
        r.se();
        r.se();
        const std::uint32_t cycle = r.ue();
        if (cycle > 255)
            return std::nullopt;
        for (std::uint32_t i = 0; i < cycle; ++i)
            r.se();
    } else if (pocType > 2) {
        return std::nullopt;
    }
    r.ue(); // max_num_ref_frames
    r.skip(1);
    const std::uint32_t widthMbs = r.ue() + 1;
    // Counts rows of macroblocks, or pairs of rows when the stream may hold fields; frameMbsOnly,
    // read next, tells which.
    const std::uint32_t heightUnits = r.ue() + 1;
    const bool frameMbsOnly = r.bit();
    if (!frameMbsOnly)
        r.skip(1); // mb_adaptive_frame_field_flag
    r.skip(1);     // direct_8x8_inference_flag
    std::uint32_t cropLeft = 0, cropRight = 0, cropTop = 0, cropBottom = 0;
    if (r.bit()) {
        cropLeft = r.ue();
        cropRight = r.ue();
        cropTop = r.ue();
        cropBottom = r.ue();
    }
    // Fields read past the end mean nothing, so this test comes before they are used. The limit is
    // in macroblocks: 16384 / 16 = 1024 each way.
    if (r.overrun() || widthMbs > kMaxDimension / 16 || heightUnits > kMaxDimension / 16)
        return std::nullopt;

    // Planes coded separately are cropped like a monochrome picture, in single samples.
    const std::uint32_t arrayType = separatePlanes ? 0 : chroma;
    const std::uint32_t subWidth = arrayType == 1 || arrayType == 2 ? 2 : 1;
    const std::uint32_t subHeight = arrayType == 1 ? 2 : 1;
    const std::uint32_t cropX = subWidth;
    // Cropping counts chroma rows, doubled for field streams. With 4:2:0 frames, 68 rows make 1088
    // lines, and a bottom crop of 4 removes 8 to leave 1080.
    const std::uint32_t cropY = subHeight * (frameMbsOnly ? 1 : 2);
    const std::int64_t width = std::int64_t(widthMbs) * 16 - std::int64_t(cropX) * (std::int64_t(cropLeft) + cropRight);
    const std::int64_t height = std::int64_t(heightUnits) * 16 * (frameMbsOnly ? 1 : 2) -
                                std::int64_t(cropY) * (std::int64_t(cropTop) + cropBottom);
    SpsFacts f;
    // The signed 64-bit sums let an oversized crop come out negative; it becomes 0 here and sane()
    // turns it down.
    f.width = width > 0 ? static_cast<std::int32_t>(width) : 0;
    f.height = height > 0 ? static_cast<std::int32_t>(height) : 0;
    f.interlaced = !frameMbsOnly;
    if (!sane(f))
        return std::nullopt;

    if (r.bit()) { // vui_parameters_present_flag
        skipVuiStart(r);
        if (r.bit()) { // timing_info_present_flag
            const std::uint32_t units = r.bits(32);
            const std::uint32_t scale = r.bits(32);
            // Two ticks make a frame: the time scale counts fields.
            if (!r.overrun() && units != 0 && scale != 0)
                f.fps = double(scale) / (2.0 * units);
        }
    }
    return f;
}

namespace {

// Reads past the profile and level block. The caller must have limited maxSubLayersMinus1 to 6, as
// it indexes the eight-entry arrays.
void skipProfileTierLevel(BitReader& r, std::uint32_t maxSubLayersMinus1)
{
    r.skip(2 + 1 + 5 + 32 + 48 + 8); // the general profile, tier and level
    bool profilePresent[8] = {};
    bool levelPresent[8] = {};
    // The flags of all sub-layers come first and their data only afterwards, so the flags have to
    // be remembered.
    for (std::uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
        profilePresent[i] = r.bit();
        levelPresent[i] = r.bit();
    }
    // The flag pairs are padded to eight: two sub-layers use 4 bits and 12 more are skipped.
    if (maxSubLayersMinus1 > 0)
        r.skip(2 * (8 - maxSubLayersMinus1));
    for (std::uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
        if (profilePresent[i])
            r.skip(88);
        if (levelPresent[i])
            r.skip(8);
    }
}

void skipHevcScalingListData(BitReader& r)
{
    for (int sizeId = 0; sizeId < 4; ++sizeId) {
        // The largest size has only matrices 0 and 3.
        for (int matrixId = 0; matrixId < 6; matrixId += sizeId == 3 ? 3 : 1) {
            if (!r.bit()) { // scaling_list_pred_mode_flag
                r.ue();
                continue;
            }
            // 16 entries for the smallest size and 64 for the others. The two largest sizes have a
            // separate DC value in front.
            const int coefs = std::min(64, 1 << (4 + (sizeId << 1)));
            if (sizeId > 1)
                r.se();
            for (int i = 0; i < coefs && !r.overrun(); ++i)
                r.se();
        }
    }
}

} // namespace

std::optional<SpsFacts> parseHevcSps(const std::uint8_t* nal, std::size_t size)
{
    const std::vector<std::uint8_t> rbsp = unescapeNal(nal, size);
    // HEVC unit headers are two bytes, with the type in the six bits below the top one, so the
    // reader starts at byte 2.
    if (rbsp.size() < 4 || (rbsp[0] >> 1 & 0x3f) != 33)
        return std::nullopt;
    BitReader r(rbsp.data() + 2, rbsp.size() - 2);
    r.skip(4); // sps_video_parameter_set_id
    const std::uint32_t maxSubLayersMinus1 = r.bits(3);
    if (maxSubLayersMinus1 > 6)
        return std::nullopt;
    r.skip(1);
    skipProfileTierLevel(r, maxSubLayersMinus1);
    r.ue(); // sps_seq_parameter_set_id
    const std::uint32_t chroma = r.ue();
    if (chroma > 3)
        return std::nullopt;
    bool separatePlanes = false;
    if (chroma == 3)
        separatePlanes = r.bit();
    // Width and height are in luma samples here, not in macroblocks as in H.264.
    const std::uint32_t width = r.ue();
    const std::uint32_t height = r.ue();
    std::uint32_t left = 0, right = 0, top = 0, bottom = 0;
    if (r.bit()) { // conformance_window_flag
        left = r.ue();
        right = r.ue();
        top = r.ue();
        bottom = r.ue();
    }
    if (r.overrun() || width > kMaxDimension || height > kMaxDimension)
        return std::nullopt;
    const std::uint32_t arrayType = separatePlanes ? 0 : chroma;
    const std::int64_t subWidth = arrayType == 1 || arrayType == 2 ? 2 : 1;
    const std::int64_t subHeight = arrayType == 1 ? 2 : 1;
    // The window offsets are in chroma units: with 4:2:0, a height of 1088 and a bottom offset of
    // 4 give 1080.
    const std::int64_t w = std::int64_t(width) - subWidth * (std::int64_t(left) + right);
    const std::int64_t h = std::int64_t(height) - subHeight * (std::int64_t(top) + bottom);
    SpsFacts f;
    f.width = w > 0 ? static_cast<std::int32_t>(w) : 0;
    f.height = h > 0 ? static_cast<std::int32_t>(h) : 0;
    if (!sane(f))
        return std::nullopt;

    // The size is settled; what follows is read only to reach the timing. A value out of range on
    // the way still rejects the whole set.
    r.ue(); // bit depths
    r.ue();
    // Kept because it is also the bit length of each long-term picture entry further down.
    const std::uint32_t log2MaxPocLsb = r.ue() + 4;
    if (log2MaxPocLsb > 16)
        return std::nullopt;
    const bool orderingForAll = r.bit();
    // Three values for each sub-layer, or for the highest one alone when the flag is off.
    for (std::uint32_t i = orderingForAll ? 0 : maxSubLayersMinus1; i <= maxSubLayersMinus1; ++i) {
        r.ue();
        r.ue();
        r.ue();
    }
    for (int i = 0; i < 6; ++i) // coding block and transform sizes and depths
        r.ue();
    // The second flag is in the data only when the first is set, which the short circuit follows.
    if (r.bit() && r.bit()) // scaling_list_enabled_flag, sps_scaling_list_data_present_flag
        skipHevcScalingListData(r);
    r.skip(2); // amp_enabled_flag, sample_adaptive_offset_enabled_flag
    if (r.bit()) { // pcm_enabled_flag
        r.skip(8);
        r.ue();
        r.ue();
        r.skip(1);
    }
    const std::uint32_t sets = r.ue();
    // 64 is also the size of deltaPocs, so this test must come before the loop.
    if (sets > 64 || r.overrun())
        return std::nullopt;
    // The number of entries in each reference picture set; a set predicted from the one before it
    // can't be read without that count.
    std::uint32_t deltaPocs[64] = {};
    for (std::uint32_t i = 0; i < sets; ++i) {
        // The first set has nothing to be predicted from and carries no flag.
        if (i != 0 && r.bit()) { // inter_ref_pic_set_prediction_flag
            r.skip(1);           // delta_rps_sign
            r.ue();              // abs_delta_rps_minus1
            std::uint32_t count = 0;
            // One entry more than the previous set has: after a set of 3, four are read.
            for (std::uint32_t j = 0; j <= deltaPocs[i - 1]; ++j) {
                const bool used = r.bit();
                // The second flag is present only when the first is 0; when absent it counts as
                // set.
                const bool useDelta = used || r.bit();
                count += useDelta ? 1 : 0;
            }
            deltaPocs[i] = count;
        } else {
            const std::uint32_t negative = r.ue();
            const std::uint32_t positive = r.ue();
            if (negative > 16 || positive > 16)
                return std::nullopt;
            for (std::uint32_t j = 0; j < negative + positive; ++j) {
                r.ue();
                r.skip(1);
            }
            deltaPocs[i] = negative + positive;
        }
        // Tested after each set, so that data cut short does not keep the loop busy with made-up
        // counts.
        if (r.overrun())
            return std::nullopt;
    }
    if (r.bit()) { // long_term_ref_pics_present_flag
        const std::uint32_t longTerm = r.ue();
        if (longTerm > 32)
            return std::nullopt;
        for (std::uint32_t i = 0; i < longTerm; ++i)
            r.skip(log2MaxPocLsb + 1);
    }
    r.skip(2); // sps_temporal_mvp_enabled_flag, strong_intra_smoothing_enabled_flag
    if (r.bit()) { // vui_parameters_present_flag
        skipVuiStart(r);
        r.skip(1); // neutral_chroma_indication_flag
        const bool fieldSeq = r.bit();
        r.skip(1); // frame_field_info_present_flag
        // The display window is read past and does not change the size reported.
        if (r.bit()) { // default_display_window_flag
            for (int i = 0; i < 4; ++i)
                r.ue();
        }
        if (r.bit()) { // vui_timing_info_present_flag
            const std::uint32_t units = r.bits(32);
            const std::uint32_t scale = r.bits(32);
            if (!r.overrun() && units != 0 && scale != 0) {
                // One tick is one picture here, so the factor 2 of H.264 is missing: 30000 / 1001
                // is about 29.97. For fields, 60000 / 1001 is halved to the same rate.
                f.fps = double(scale) / units;
                // Pictures that are fields come at the field rate.
                if (fieldSeq)
                    f.fps /= 2;
            }
        }
        f.interlaced = fieldSeq;
    }
    return f;
}
