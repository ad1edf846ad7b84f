#include "game/shell/gameshell.h"

#include "game/shell/optionswindow.h"
#include "game/store/gamemodel.h"
#include "media/mediaplayer.h"
#include "toolkit/application.h"

namespace brikx {

void ShellServices::reloadSettings()
{
    guard([&] { m_options->loadSettings(); });
    guard([&] { m_model.saveSettings(); });
}

void ShellServices::playGameMusic()
{
    MediaPlayer& music = m_options->musicPlayer();
    music.open();
    music.play();
}

void ShellServices::stopMusic() { m_options->stopMusic(); }

void ShellServices::openEffectPlayer() { m_options->effectPlayer().open(); }
void ShellServices::playRowClear() { m_options->effectPlayer().play(); }
void ShellServices::showOptions() { m_options->Show(); }
void ShellServices::showMainMenu() { m_mainMenu->Show(); }

}  // namespace brikx
