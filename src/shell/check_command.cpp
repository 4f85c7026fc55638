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
    const std::vector<std::string> filer = FilmDia.files();
    const int fore = FilmLista.rowCount();
    for (const std::string& fil : filer)
        FilmLista.addRow(fil);

    // Caption and title come back to rest when the batch ends.
    const auto captionsAtRest = platform::onScopeExit([this] {
        setCaption(ViloRubrik());
        platform::Application::setTitle(kProgramTitel);
    });
    const std::string n = std::to_string(filer.size());
    for (std::size_t i = 1; i <= filer.size(); ++i) {
        std::string raknare = "[";
        raknare += std::to_string(i);
        raknare += '/';
        raknare += n;
        raknare += ']';
        platform::Application::setTitle(std::string(kProgramTitel) + " " + raknare);
        setCaption(std::string(kFonsterRubrik) + " " + raknare);
        // An error is shown and the batch goes on with the next file.
        platform::dispatch([&] { KollaFil(filer[i - 1], fore + static_cast<int>(i) - 1); });
        FilmLista.repaint();
        platform::Application::processMessages();
        if (Stangd())
            break;
    }
}
