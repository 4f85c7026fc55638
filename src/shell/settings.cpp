// The settings that outlive the program, and the previewer.
#include "catalogue/registry_keys.h"
#include "platform/front/application.h"
#include "platform/system/registry.h"
#include "platform/system/shell.h"
#include "platform/system/system.h"
#include "shell/avi_form.h"

void TAviForm::loadSettings()
{
    // A settings file that could not be read is moved aside and said once.
    platform::setRegistryNoticeHandler(
        [](const std::string& text) { platform::Application::messageBox(text, "Fel!"); });
    platform::Registry reg(platform::RootKey::LocalMachine);
    if (!reg.openKeyReadOnly(kSettingsKey))
        return;
    if (reg.valueExists("CheckMPEG"))
        CMPEG.setChecked(reg.readInteger("CheckMPEG") != 0);
    if (reg.valueExists("ReadContainers"))
        ReadContainers.setChecked(reg.readInteger("ReadContainers") != 0);
    if (reg.valueExists("Previewer"))
        PreviewerPath = reg.readString("Previewer");
    if (!PreviewerPath.empty())
        setCaption(idleCaption());
    restoreWindowLayout(reg);
    reg.closeKey();
}

void TAviForm::storeSettings()
{
    // All values, and the key when it is new, in one replacement of the
    // file: no crash leaves one value of this close with one of an earlier.
    platform::RegistryWriteBatch batch;
    platform::Registry reg(platform::RootKey::LocalMachine);
    if (!reg.openKey(kSettingsKey, true))
        return;
    reg.writeInteger("CheckMPEG", CMPEG.checked() ? 1 : 0);
    reg.writeInteger("ReadContainers", ReadContainers.checked() ? 1 : 0);
    reg.writeString("Previewer", PreviewerPath);
    storeWindowLayout(reg);
    reg.closeKey();
    try {
        batch.commit();
    } catch (const platform::RegistryBusyError&) {
        // Another program holds the settings; the window closes all the same.
        platform::Application::messageBox(
            "Inställningarna kunde inte sparas eftersom ett annat program håller dem låsta.", "Fel!");
    }
}

void TAviForm::VljPreviewer1Click()
{
    FilmDia.setFilter("Program|*.exe|*.part|Alla filer|*.*");
    FilmDia.setTitle("Välj ett program för att Previewa filmer med...");
    FilmDia.setMultiSelect(false);
    if (!FilmDia.execute())
        return;
    PreviewerPath = FilmDia.fileName();
    if (!PreviewerPath.empty())
        setCaption(idleCaption());
}

void TAviForm::PlayClick()
{
    if (PreviewerPath.empty() || !platform::fileExists(PreviewerPath))
        return;
    const int row = FilmLista.selectedRow();
    if (row < 0)
        return;
    const std::string film = FilmLista.caption(row);
    if (film.empty() || !platform::fileExists(film))
        return;
    if (!platform::startProgram(PreviewerPath, film))
        platform::Application::messageBox(
            "Det gick inte att starta det program som är associerat med den vald filtypen!", "Fel!");
}
