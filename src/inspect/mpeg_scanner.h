#pragma once
// Pieces of the MPEG video scanner (TAviForm::KollaMPEG) that tests use.
#include <cstddef>
#include <cstdint>

// 1 when width is a multiple of 16 from 16 to 2048, plus 2 when height is;
// a sequence header is taken only when the result is 3.
int GiltigStorlek(std::int32_t width, std::int32_t height);

// Frames per second for the frame rate code of a sequence header (its low
// four bits); 0 for the codes without a rate.
double Bildfrekvens(int kod);

// The scanner reads the file in large pieces and walks them in 512-byte
// blocks; a test can make the pieces small (at least 512 bytes) so that
// blocks straddle them often. 0 restores the normal size.
void setMpegReadSizeForTesting(std::size_t bytes);
