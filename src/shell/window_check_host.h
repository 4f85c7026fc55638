#pragma once
// The main window as the host of a file check: the row of its list, the
// gauge, the caption, the abort flags and the message boxes.
#include <cstdint>
#include <string>

#include "catalogue/codec_catalogue.h"
#include "inspect/file_check.h"
#include "shell/avi_form.h"

// Names codecs through the window's catalogue.
class WindowCodecLookup : public CatalogueLookup {
public:
    explicit WindowCodecLookup(const TAviForm& form) : CatalogueLookup(form.Codecs, form.AntalCodecs) {}
};

class WindowCheckHost : public CheckHost {
public:
    WindowCheckHost(TAviForm& form, int row) : form_(form), row_(row) {}

    // The row's texts as the list holds them now.
    FilmRow currentRow() const;

    void rowPrepared(const FilmRow& row) override;
    void rowTextChanged(const FilmRow& row, int index) override;
    void showMessage(const std::string& text, const std::string& caption) override;

    void scanStarted() override;
    void scanSizeKnown(std::int64_t size) override;
    void scanPosition(std::int64_t position) override;
    bool countWholeFile() const override;
    bool readContainers() const override;
    bool abortRequested() const override;
    void processEvents() override;
    void scanEnded() override;
    const MpegScanSettings& scanSettings() const override { return form_.mpegScanSettings; }

private:
    TAviForm& form_;
    int row_;
    std::string captionAtRest_;
};
