#pragma once
#include <cstdint>
#include <string>

#include "inspect/container_facts.h"

// What was learnt about one film file.
struct TFilmInfo {
    std::string FilNamn;        // full path
    std::int32_t Storlek = 0;   // size in bytes (see fullSize for files of 2 GiB and more)
    std::string Codec;          // text of the column "CODEC/Format"
    std::int8_t AntalLjud = -1; // audio streams; -1 undetermined
    std::int32_t Bredd = 0;
    std::int32_t Hojd = 0;
    double Fps = 0.0;
    std::int32_t Langd = 0;     // running time in whole seconds
    std::int32_t Frames = 0;
    std::int32_t LjudTagg = -1; // audio format tag of the second stream, -1 when not read
    std::string LjudNamn;
    // The size in 64 bits; Storlek holds its low 32 bits.
    std::int64_t fullSize = 0;
    // What a container reader found (MP4, Matroska, ...); empty for the
    // films the AVI and MPEG readers and the signature texts decide.
    ContainerFacts container;
};
