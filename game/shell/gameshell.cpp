/*
 * Passes the game window's requests on to the Options core and to the program's other screens,
 * keeping no state beyond three references that must outlive it.
 */
#include "game/shell/gameshell.h"

#include "game/shell/optionscore.h"
#include "game/shell/screens.h"
#include "game/store/gamemodel.h"
#include "media/mediaplayer.h"
#include "toolkit/application.h"

namespace brikx {

void ShellServices::reloadSettings()
{
    guard([&] { m_options.loadSettings(); });
    guard([&] { m_model.saveSettings(); });
}

void ShellServices::playGameMusic()
{
    MediaPlayer& music = m_options.musicPlayer();
    // Opens whatever file the player was last given; if open() throws, play() is skipped.
    music.open();
    music.play();
}

void ShellServices::stopMusic() { m_options.stopMusic(); }

void ShellServices::openEffectPlayer() { m_options.effectPlayer().open(); }
void ShellServices::playRowClear() { m_options.effectPlayer().play(); }
void ShellServices::showOptions() { m_screens.showOptions(); }
void ShellServices::showMainMenu() { m_screens.showMainMenu(); }

}  // namespace brikx
