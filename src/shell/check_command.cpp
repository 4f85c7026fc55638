// "&Kontrollera fil(er)...": pick files, append their rows, check them one
// after the other. Files from the command line or dropped on the list are
// checked the same way.
#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/front/application.h"
#include "platform/front/events.h"
#include "platform/system/folder_files.h"
#include "inspect/container_readers.h"
#include "platform/base/scope_guard.h"
#include "shell/avi_form.h"

std::string filmFilter()
{
    // The designed films, the other names of MPEG video (elementary
    // streams, DVD titles, video CD tracks), then what the container
    // readers read, without their sound-only and subtitle names.
    std::vector<std::string> extensions = {"avi", "mpg", "mpeg", "m1v", "m2v", "vob", "dat"};
    const std::set<std::string> notFilms = {"m4a", "m4b", "m4p", "mka", "mks", "weba", "wma", "oga", "opus", "spx"};
    for (const ContainerReader& reader : containerReaders()) {
        std::istringstream own(reader.ownExtensions);
        for (std::string e; own >> e;)
            if (!notFilms.count(e) && std::find(extensions.begin(), extensions.end(), e) == extensions.end())
                extensions.push_back(e);
    }
    std::string films;
    for (const std::string& e : extensions)
        films += (films.empty() ? "*." : "; *.") + e;
    return "Film-fil(er)|" + films +
           "|Avi-fil(er)|*.avi|MPEG-fil(er)|*.mpg; *.mpeg|DAT-fil(er)|*.dat|PART-fil(er)|*.part|Alla filer|*.*";
}

void TAviForm::ppna1Click()
{
    // The busy state ends however the command ends.
    Upptagen(true);
    const auto notBusy = platform::onScopeExit([this] { Upptagen(false); });

    FilmDia.setFilter(filmFilter());
    FilmDia.setTitle("Välj en eller fler filer att kolla...");
    FilmDia.setMultiSelect(true);
    if (!FilmDia.execute())
        return;

    // The dialog may be shown again while events are processed.
    const std::vector<std::string> files = FilmDia.files();
    checkFiles(files);
}

namespace {

// Up to ten of the messages, one per line, and how many more there are.
std::string unreadFoldersText(const std::vector<std::string>& unread)
{
    constexpr std::size_t kShown = 10;
    std::string text;
    for (std::size_t k = 0; k < unread.size() && k < kShown; ++k)
        text += (k == 0 ? "" : "\r\n") + unread[k];
    if (unread.size() > kShown)
        text += "\r\n(och " + std::to_string(unread.size() - kShown) + " till)";
    return text;
}

} // namespace

void TAviForm::takeFiles(const std::vector<std::string>& names)
{
    if (isClosed())
        return;
    std::vector<std::string> unread;
    std::vector<std::string> files = platform::filesForNames(names, &unread);
    // What could not be read beneath the folders is told once for the
    // names, through the error display; the files that were found are
    // checked all the same.
    if (!unread.empty())
        platform::Application::showError(platform::Error(unreadFoldersText(unread)));
    if (files.empty())
        return;
    // A batch that runs takes them when it has ended.
    if (batchRunning_) {
        waitingFiles_.push_back(std::move(files));
        return;
    }
    Upptagen(true);
    const auto notBusy = platform::onScopeExit([this] { Upptagen(false); });
    checkFiles(files);
}

void TAviForm::checkFiles(const std::vector<std::string>& chosen)
{
    batchRunning_ = true;
    const auto ended = platform::onScopeExit([this] {
        batchRunning_ = false;
        waitingFiles_.clear();
    });
    std::vector<std::string> files = chosen;
    for (;;) {
        checkBatch(files);
        if (waitingFiles_.empty() || isClosed())
            return;
        files = std::move(waitingFiles_.front());
        waitingFiles_.erase(waitingFiles_.begin());
    }
}

void TAviForm::checkBatch(const std::vector<std::string>& files)
{
    const int firstRow = FilmLista.rowCount();
    for (const std::string& file : files)
        FilmLista.addRow(file);

    // Caption and title come back to rest when the batch ends.
    const auto captionsAtRest = platform::onScopeExit([this] {
        setCaption(idleCaption());
        platform::Application::setTitle(kProgramTitle);
    });
    const std::string count = std::to_string(files.size());
    for (std::size_t i = 1; i <= files.size(); ++i) {
        // Built piece by piece: GCC 12 warns falsely (-Wrestrict) about
        // a chain of + that starts with a literal.
        std::string counter = "[";
        counter += std::to_string(i);
        counter += '/';
        counter += count;
        counter += ']';
        platform::Application::setTitle(std::string(kProgramTitle) + " " + counter);
        setCaption(std::string(kWindowCaption) + " " + counter);
        const int row = firstRow + static_cast<int>(i) - 1;
        FilmLista.scrollIntoView(row);
        // An error is shown and the batch goes on with the next file.
        platform::dispatch([&] { KollaFil(files[i - 1], row); });
        FilmLista.repaint();
        platform::Application::processMessages();
        if (isClosed())
            break;
    }
}
