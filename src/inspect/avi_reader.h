#pragma once
// The AVI header reader: fixed places of the file's beginning and three
// chunk sizes, as common tools lay out an AVI, and the OpenDML header among
// the header lists for the frame count of a film over 1 GB. No general RIFF
// walk.
#include <string>

#include "inspect/codec_lookup.h"
#include "inspect/film_info.h"
#include "platform/base/file_stream.h"

// Fills Codec (named through `codecs`), LjudTagg and LjudNamn of `info`
// and, when the main header is where it belongs, Bredd, Hojd, Frames (the
// OpenDML total when the file gives one), Fps, Langd and AntalLjud; the
// other fields keep the caller's values. A missing file leaves all but
// Codec (empty) and LjudTagg (-1) untouched; a file that cannot be read
// raises platform::Error.
void readAviHeader(const std::string& path, TFilmInfo& info, const CodecLookup& codecs);
// The same from a file already open, read from its beginning: the file
// decided to be an AVI is read through the stream that decided it.
void readAviHeader(platform::FileStream& file, TFilmInfo& info, const CodecLookup& codecs);
