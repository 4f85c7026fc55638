#pragma once
// Reading values and text out of a byte buffer, file extensions, and
// seconds as HH:MM:SS. Callers keep every read inside the buffer.
#include <cstdint>
#include <string>

std::int32_t LasLE32(const std::uint8_t* buffer, int pos);
std::uint32_t LasBE32(const std::uint8_t* buffer, int pos);
// Bytes from..to (both included) as Windows-1252 text, zero bytes kept;
// empty when to < from.
std::string BytesTillText(const std::uint8_t* buffer, int from, int to);
// The text after the last "." of the whole name, lower-cased (A to Z only).
std::string Filandelse(const std::string& name);
std::string SekTillTid(std::int32_t seconds);
