#pragma once
// The MPEG video scanner: the first plausible sequence header gives the
// picture size and frame rate, and the picture start codes counted in
// 512-byte blocks give an estimate of the running time.
#include <cstddef>
#include <cstdint>
#include <string>

#include "inspect/film_info.h"
#include "inspect/film_row.h"
#include "inspect/scan_progress.h"

// Scans the file at `path`, read as `progress` gives the settings. Writes
// Codec, Bredd, Hojd, Fps, Frames and Langd of `info` and sub-items 1 to 4
// of `row` (each change is told to `progress`). An error while the file is
// read ends the scan, with the row's codec text written, and is raised
// again.
void scanMpeg(const std::string& path, FilmRow& row, TFilmInfo& info, ScanProgress& progress);

// 1 when width is a multiple of 16 from 16 to 2048, plus 2 when height is a
// multiple of 8 from 16 to 2048; a sequence header is taken only when the
// result is 3.
int GiltigStorlek(std::int32_t width, std::int32_t height);

// Frames per second for the frame rate code of a sequence header (its low
// four bits); 0 for the codes without a rate.
double mpegFrameRate(int code);
