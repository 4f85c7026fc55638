#pragma once
// A main window on the headless backend with its own empty Wine prefix and
// settings directory, so no test reads or writes a real registry. The
// window's MPEG scans process events after every block, so that events
// scripted for a round of event processing land on the same block every run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "info/info_form.h"
#include "inspect/mpeg_scanner.h"
#include "platform/ui/headless/headless.h"
#ifndef _WIN32
#include "platform/system/posix/wine_registry.h"
#endif
#include "shell/avi_form.h"
#include "test_support.h"

class AppFixture : public ::testing::Test {
protected:
    AppFixture()
    {
        platform::headless::reset();
        forgetRegistry();
    }
    ~AppFixture() override
    {
        info_.reset();
        form_.reset();
        forgetRegistry();
        platform::headless::reset();
    }

    // The main window (running its creation handler) with a Codecs.dat of
    // the given text, and the codec dialog.
    TAviForm& makeForm(const std::string& codecsDat = {})
    {
        info_.reset();
        form_.reset();
        testsupport::writeFile(codecsPath(), codecsDat);
        form_ = std::make_unique<TAviForm>(codecsPath());
        form_->mpegScanSettings.eventRoundsEvery = 1;
        info_ = std::make_unique<TInfoFrm>();
        return *form_;
    }

    // A file of the given bytes in the test's directory; its path.
    std::string write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = sandbox_.file(name);
        testsupport::writeFile(path, bytes);
        return path;
    }

    // The sub-item texts of a row of the main window.
    std::vector<std::string> subItems(int row) const
    {
        std::vector<std::string> out;
        for (int k = 0; k < form_->FilmLista.subItemCount(row); ++k)
            out.push_back(form_->FilmLista.subItem(row, k));
        return out;
    }

    std::string codecsPath() const { return sandbox_.file("Codecs.dat"); }
    std::string prefix() const { return testsupport::utf8(sandbox_.prefix()); }
    std::string config() const { return testsupport::utf8(sandbox_.config()); }
    const testsupport::TempDir& dir() const { return sandbox_.dir(); }

    std::unique_ptr<TAviForm> form_;
    std::unique_ptr<TInfoFrm> info_;

private:
    static void forgetRegistry()
    {
#ifndef _WIN32
        platform::posix::forgetCachedRegistry();
#endif
    }

    testsupport::Sandbox sandbox_;
};
