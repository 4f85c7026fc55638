#pragma once
// The one table from a container's video codec identifier to the FourCC the
// codec catalogue names it by. Every container reader maps through it.
#include <string>
#include <string_view>

// The FourCC for `codecId` (an MP4 sample entry type such as "avc1", a
// Matroska codec ID such as "V_VP9", or a reader's own identifier). An
// identifier the table does not know is returned as it is, so the catalogue
// says "Okänd CODEC [" + identifier + "]".
std::string fourccOfVideoCodec(std::string_view codecId);
