/*
 * Lets a file check report into one list row, the gauge and the caption. A scan's calls depend on
 * their order: scanStarted keeps the caption that scanSizeKnown extends and scanEnded puts back.
 * Escape or a close reaches the scan through the form's Avbryt flag.
 */
#include "shell/window_check_host.h"

#include "platform/front/application.h"

namespace {
const std::string kAbortHint = " Avbryt kontrollen på den aktuella filen med ESCape-tangenten!";
}

FilmRow WindowCheckHost::currentRow() const
{
    FilmRow row;
    const auto& list = form_.FilmLista;
    if (row_ < 0 || row_ >= list.rowCount())
        return row;
    row.caption = list.caption(row_);
    for (int k = 0; k < kFilmRowSubItems; ++k)
        row.subItems[static_cast<std::size_t>(k)] = list.subItem(row_, k);
    return row;
}

void WindowCheckHost::rowPrepared(const FilmRow& row)
{
    form_.FilmLista.setCaption(row_, row.caption);
    // Appends, so a second call for the same row would add its sub-items again; rowTextChanged
    // replaces one in place.
    for (const std::string& text : row.subItems)
        form_.FilmLista.addSubItem(row_, text);
}

void WindowCheckHost::rowTextChanged(const FilmRow& row, int index)
{
    form_.FilmLista.setSubItem(row_, index, row.subItems[static_cast<std::size_t>(index)]);
}

void WindowCheckHost::showMessage(const std::string& text, const std::string& caption)
{
    platform::Application::messageBox(text, caption);
}

void WindowCheckHost::scanStarted()
{
    captionAtRest_ = form_.caption();
    // The form's key handler heeds Escape only while this is set.
    form_.Avbrytbar = true;
}

void WindowCheckHost::scanSizeKnown(std::int64_t size)
{
    // Built from the kept caption, so a repeated call does not double the hint.
    form_.setCaption(captionAtRest_ + kAbortHint);
    form_.Status.setMaxValue(size);
    form_.Status.setShowText(true);
}

void WindowCheckHost::scanPosition(std::int64_t position)
{
    form_.Status.setProgress(position);
}

bool WindowCheckHost::countWholeFile() const
{
    return form_.CMPEG.checked();
}

bool WindowCheckHost::readContainers() const
{
    return form_.ReadContainers.checked();
}

bool WindowCheckHost::abortRequested() const
{
    return form_.Avbryt;
}

void WindowCheckHost::processEvents()
{
    platform::Application::processMessages(platform::Application::Pace::Throttled);
}

void WindowCheckHost::scanEnded()
{
    form_.setCaption(captionAtRest_);
    form_.Status.setProgress(0);
    form_.Status.setShowText(false);
    form_.Avbrytbar = false;
    // Cleared so that an abort does not carry over to the next file; a closed window is remembered
    // separately in closed_.
    form_.Avbryt = false;
}
