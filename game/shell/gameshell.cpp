#include "game/shell/gameshell.h"

#include "game/shell/options.h"
#include "toolkit/application.h"
#include "toolkit/mediaplayer.h"

namespace brikx {

void ShellServices::reloadSettings()
{
    guard([&] { m_options->FormShow(); });
    guard([&] { m_options->FormHide(); });
}

QString ShellServices::installPath() const { return QString::fromStdString(m_options->installPath()); }
bool ShellServices::musicOn() const { return m_options->musicOn(); }
bool ShellServices::soundOn() const { return m_options->soundOn(); }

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
