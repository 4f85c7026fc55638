// "&Kontrollera fil(er)...": pick files, append their rows, check them one
// after the other.
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/events.h"
#include "platform/scope_guard.h"
#include "shell/avi_form.h"

void TAviForm::ppna1Click()
{
    // The busy state ends however the command ends.
    Upptagen(true);
    const auto notBusy = platform::onScopeExit([this] { Upptagen(false); });

    FilmDia.setFilter("Film-fil(er)|*.avi; *.mpg; *.mpeg|Avi-fil(er)|*.avi|MPEG-fil(er)|*.mpg; *.mpeg|"
                      "DAT-fil(er)|*.dat|PART-fil(er)|*.part|Alla filer|*.*");
    FilmDia.setTitle("Välj en eller fler filer att kolla...");
    FilmDia.setMultiSelect(true);
    if (!FilmDia.execute())
        return;

    // The dialog may be shown again while events are processed.
    const std::vector<std::string> files = FilmDia.files();
    const int firstRow = FilmLista.rowCount();
    for (const std::string& file : files)
        FilmLista.addRow(file);

    // Caption and title come back to rest when the batch ends.
    const auto captionsAtRest = platform::onScopeExit([this] {
        setCaption(ViloRubrik());
        platform::Application::setTitle(kProgramTitel);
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
        platform::Application::setTitle(std::string(kProgramTitel) + " " + counter);
        setCaption(std::string(kFonsterRubrik) + " " + counter);
        // An error is shown and the batch goes on with the next file.
        platform::dispatch([&] { KollaFil(files[i - 1], firstRow + static_cast<int>(i) - 1); });
        FilmLista.repaint();
        platform::Application::processMessages();
        if (Stangd())
            break;
    }
}
