// The window's readers: each runs the reader on the window's row, gauge and
// catalogue.
#include "inspect/avi_reader.h"
#include "inspect/file_check.h"
#include "inspect/mpeg_scanner.h"
#include "shell/avi_form.h"
#include "shell/window_check_host.h"

void TAviForm::KollaFil(const std::string& path, int row)
{
    TFilmInfo info;
    KollaFil(path, row, info);
}

// The texts start empty here; the host writes them into the row as checkFile reports them.
void TAviForm::KollaFil(const std::string& path, int row, TFilmInfo& info)
{
    WindowCheckHost host(*this, row);
    FilmRow texts;
    checkFile(path, texts, info, WindowCodecLookup(*this), host);
}

// Needs no host, so neither row nor gauge is touched.
void TAviForm::KollaAVI(const std::string& path, TFilmInfo& info)
{
    readAviHeader(path, info, WindowCodecLookup(*this));
}

// Starts from the texts already in the row, so changes to single sub-items build on them.
void TAviForm::KollaMPEG(const std::string& path, int row, TFilmInfo& info)
{
    WindowCheckHost host(*this, row);
    FilmRow texts = host.currentRow();
    scanMpeg(path, texts, info, host);
}
