// Container video codec identifiers to catalogue FourCCs.
#include "inspect/codec_ids.h"

#include <array>
#include <utility>

namespace {

using Entry = std::pair<std::string_view, std::string_view>;

// MP4 and QuickTime sample entry types (an "mp4v" entry is qualified by
// the object type of its decoder configuration when that names another
// codec), then Matroska codec IDs. Other readers add their own identifiers.
constexpr std::array kVideoCodecs{
    // ISO base media and QuickTime
    Entry{"avc1", "H264"}, Entry{"avc2", "H264"}, Entry{"avc3", "H264"}, Entry{"avc4", "H264"},
    Entry{"hvc1", "HEVC"}, Entry{"hev1", "HEVC"}, Entry{"dvh1", "HEVC"}, Entry{"dvhe", "HEVC"},
    Entry{"mp4v", "MP4V"}, Entry{"mp4v.20", "MP4V"},
    Entry{"mp4v.60", "MPG2"}, Entry{"mp4v.61", "MPG2"}, Entry{"mp4v.62", "MPG2"},
    Entry{"mp4v.63", "MPG2"}, Entry{"mp4v.64", "MPG2"}, Entry{"mp4v.65", "MPG2"},
    Entry{"mp4v.6a", "MPG1"}, Entry{"mp4v.6c", "MJPG"},
    Entry{"av01", "AV01"}, Entry{"vp08", "VP80"}, Entry{"vp09", "VP90"},
    Entry{"jpeg", "MJPG"}, Entry{"mjpa", "MJPA"}, Entry{"mjpb", "MJPB"}, Entry{"png ", "MPNG"},
    Entry{"s263", "H263"}, Entry{"h263", "H263"}, Entry{"H263", "H263"},
    Entry{"apch", "APCH"}, Entry{"apcn", "APCN"}, Entry{"apcs", "APCS"}, Entry{"apco", "APCO"},
    Entry{"ap4h", "AP4H"}, Entry{"ap4x", "AP4X"},
    Entry{"AVdn", "AVdn"}, Entry{"AVdh", "AVdh"},
    Entry{"mp1v", "MPG1"}, Entry{"mp2v", "MPG2"}, Entry{"hdv2", "MPG2"}, Entry{"hdv3", "MPG2"},
    Entry{"hdv6", "MPG2"}, Entry{"xdv7", "MPG2"}, Entry{"xdvc", "MPG2"}, Entry{"mx5p", "MPG2"},
    Entry{"dvc ", "dvsd"}, Entry{"dvcp", "dvsd"}, Entry{"dvpp", "dv25"}, Entry{"dv5n", "dv50"},
    Entry{"dv5p", "dv50"}, Entry{"dvh5", "dvhd"}, Entry{"dvh6", "dvhd"}, Entry{"dvhq", "dvhd"},
    Entry{"cvid", "cvid"}, Entry{"FFV1", "FFV1"}, Entry{"theo", "THEO"},
    // Matroska and WebM
    Entry{"V_MPEG4/ISO/AVC", "H264"}, Entry{"V_MPEGH/ISO/HEVC", "HEVC"},
    Entry{"V_VP8", "VP80"}, Entry{"V_VP9", "VP90"}, Entry{"V_AV1", "AV01"},
    Entry{"V_MPEG1", "MPG1"}, Entry{"V_MPEG2", "MPG2"},
    Entry{"V_MPEG4/ISO/ASP", "MP4V"}, Entry{"V_MPEG4/ISO/SP", "MP4V"}, Entry{"V_MPEG4/ISO/AP", "MP4V"},
    Entry{"V_MPEG4/MS/V3", "MP43"}, Entry{"V_MJPEG", "MJPG"}, Entry{"V_THEORA", "THEO"},
    Entry{"V_PRORES", "APCN"}, Entry{"V_FFV1", "FFV1"},
    // MPEG transport streams: the PMT's stream type, or the registration
    // of a private stream (type 0x06)
    Entry{"mpegts/0x01", "MPG1"}, Entry{"mpegts/0x02", "MPG2"}, Entry{"mpegts/0x10", "MP4V"},
    Entry{"mpegts/0x1b", "H264"}, Entry{"mpegts/0x24", "HEVC"}, Entry{"mpegts/0xea", "WVC1"},
    Entry{"mpegts/VC-1", "WVC1"}, Entry{"mpegts/AV01", "AV01"},
    // Flash video: a tag's codec ID, or the FourCC of an extended header
    Entry{"flv/2", "FLV1"}, Entry{"flv/3", "FSV1"}, Entry{"flv/4", "VP6F"}, Entry{"flv/5", "VP6A"}, Entry{"flv/7", "H264"},
    Entry{"flv/12", "HEVC"}, Entry{"flv/avc1", "H264"}, Entry{"flv/hvc1", "HEVC"}, Entry{"flv/av01", "AV01"},
    Entry{"flv/vp09", "VP90"}, Entry{"flv/vp08", "VP80"},
    // Ogg: the stream named by its first page
    Entry{"ogg/theora", "THEO"}, Entry{"ogg/vp8", "VP80"},
};

} // namespace

std::string fourccOfVideoCodec(std::string_view codecId)
{
    for (const auto& [id, fourcc] : kVideoCodecs)
        if (id == codecId)
            return std::string(fourcc);
    return std::string(codecId);
}
