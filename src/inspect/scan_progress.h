#pragma once
// What a long MPEG scan tells the program that runs it, and what it asks of
// it. The window shows the progress in its caption, gauge and row and lets
// Escape end the scan; the command-line checker shows a progress line.
#include <cstdint>

#include "inspect/film_row.h"
#include "inspect/mpeg_scan_settings.h"

class ScanProgress {
public:
    virtual ~ScanProgress() = default;

    // The scan begins; it may be ended by an abort from now on.
    virtual void scanStarted() {}
    // The file's size, told when it is not 0, before the first block.
    virtual void scanSizeKnown(std::int64_t size) { (void)size; }
    // The file position after the last block read, before each round of
    // events.
    virtual void scanPosition(std::int64_t position) { (void)position; }
    // The scan gave sub-item `index` of the row a new text.
    virtual void rowTextChanged(const FilmRow& row, int index)
    {
        (void)row;
        (void)index;
    }
    // Whether the pictures are counted through the whole file, asked at the
    // start and after each round of events; otherwise the scan ends at the
    // first accepted header.
    virtual bool countWholeFile() const { return true; }
    // Whether the user asked to end the scan; asked at the start and after
    // each round of events.
    virtual bool abortRequested() const { return false; }
    // Pending events may run here: between blocks, every few milliseconds
    // of scanning.
    virtual void processEvents() {}
    // The scan has ended, by any path (also an error): no abort is pending
    // any more and the progress display returns to rest.
    virtual void scanEnded() {}
    // How the scan reads and when it processes events.
    virtual const MpegScanSettings& scanSettings() const
    {
        static const MpegScanSettings defaults;
        return defaults;
    }
};
