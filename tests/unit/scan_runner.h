#pragma once
// Runs the MPEG scan of one file without the check command and its file
// dialog, into a row that holds a placeholder size (the scan never writes
// sub-item 0), "Kollar..." and four empty texts; the record and the row's
// texts come back. Either in a row of the window's list, or with no window
// at all over a host that records what the scan tells it.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "inspect/film_info.h"
#include "inspect/film_row.h"
#include "inspect/mpeg_scan_settings.h"
#include "inspect/mpeg_scanner.h"
#include "inspect/scan_progress.h"
#include "shell/avi_form.h"

// Settings that read a film of any size on `helpers` helper threads (all
// of them the process's allowance, and one is enough), in chunks of
// chunkBytes and pieces of pieceBytes (0: the usual sizes); helpers 0
// reads it on the scan's thread alone.
inline MpegScanSettings helperSettings(MpegScanSettings s, unsigned helpers, std::size_t chunkBytes,
                                       std::size_t pieceBytes = 0)
{
    s.wantedHelpers = helpers;
    s.fewestHelpers = 1;
    s.helperAllowance = helpers;
    s.smallestHelpedFilm = 0;
    s.chunkSize = chunkBytes != 0 ? chunkBytes : MpegScanSettings{}.chunkSize;
    s.pieceSize = pieceBytes != 0 ? pieceBytes : MpegScanSettings{}.pieceSize;
    return s;
}

struct MpegScan {
    TFilmInfo info;
    int row = -1;
    std::vector<std::string> subItems; // sub-items 0 to 5
};

inline MpegScan runMpegScan(TAviForm& form, const std::string& path)
{
    MpegScan s;
    s.info.FilNamn = path;
    s.row = form.FilmLista.addRow(path);
    form.FilmLista.addSubItem(s.row, "-");
    form.FilmLista.addSubItem(s.row, "Kollar...");
    for (int k = 2; k < 6; ++k)
        form.FilmLista.addSubItem(s.row, {});
    form.KollaMPEG(path, s.row, s.info);
    for (int k = 0; k < 6; ++k)
        s.subItems.push_back(form.FilmLista.subItem(s.row, k));
    return s;
}

// What a window would show of a scan, without the window: whether Escape
// counts (between start and end), the gauge's size and position, and the
// rounds of events, in which scripted actions run.
class RecordingScanHost : public ScanProgress {
public:
    bool wholeFile = true;
    bool abortable = false;
    bool abort = false;
    bool showsProgress = false;
    std::int64_t size = 0;
    std::int64_t position = 0;
    int rounds = 0;
    int starts = 0;
    int ends = 0;
    MpegScanSettings settings;

    // Runs `action` in round `round` (counted from 1).
    void atRound(int round, std::function<void()> action) { scripted_.emplace_back(round, std::move(action)); }
    // Runs `action` in every round, after the scripted ones.
    std::function<void()> eachRound;

    // Escape as the window's key handler takes it.
    void pressEscape()
    {
        if (abortable)
            abort = true;
    }

    void scanStarted() override
    {
        ++starts;
        abortable = true;
    }
    void scanSizeKnown(std::int64_t bytes) override
    {
        size = bytes;
        showsProgress = true;
    }
    void scanPosition(std::int64_t at) override { position = at; }
    bool countWholeFile() const override { return wholeFile; }
    bool abortRequested() const override { return abort; }
    void processEvents() override
    {
        ++rounds;
        for (const auto& [round, action] : scripted_)
            if (round == rounds)
                action();
        if (eachRound)
            eachRound();
    }
    const MpegScanSettings& scanSettings() const override { return settings; }
    void scanEnded() override
    {
        ++ends;
        abortable = false;
        abort = false;
        showsProgress = false;
        position = 0;
    }

private:
    std::vector<std::pair<int, std::function<void()>>> scripted_;
};

inline MpegScan runMpegScan(RecordingScanHost& host, const std::string& path)
{
    MpegScan s;
    s.info.FilNamn = path;
    FilmRow row;
    row.caption = path;
    row.subItems = {"-", "Kollar...", "", "", "", ""};
    scanMpeg(path, row, s.info, host);
    s.subItems.assign(row.subItems.begin(), row.subItems.end());
    return s;
}
