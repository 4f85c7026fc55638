#pragma once
// Runs the MPEG scan of one file without the check command and its file
// dialog, into a new row of the window's list that holds a placeholder size
// (the scan never writes sub-item 0), "Kollar..." and four empty texts; the
// record and the row's texts come back.
#include <string>
#include <vector>

#include "inspect/film_info.h"
#include "shell/avi_form.h"

struct MpegSkanning {
    TFilmInfo info;
    int row = -1;
    std::vector<std::string> underposter; // sub-items 0 to 5
};

inline MpegSkanning KorMpegSkanning(TAviForm& form, const std::string& path)
{
    MpegSkanning s;
    s.info.FilNamn = path;
    s.row = form.FilmLista.addRow(path);
    form.FilmLista.addSubItem(s.row, "-");
    form.FilmLista.addSubItem(s.row, "Kollar...");
    for (int k = 2; k < 6; ++k)
        form.FilmLista.addSubItem(s.row, {});
    form.KollaMPEG(path, s.row, s.info);
    for (int k = 0; k < 6; ++k)
        s.underposter.push_back(form.FilmLista.subItem(s.row, k));
    return s;
}
