#include "game/shell/optionscore.h"

#include "common/names.h"
#include "game/store/blocksets.h"
#include "game/store/convert.h"
#include "game/store/gamemodel.h"
#include "game/store/settings.h"
#include "media/mediaplayer.h"
#include "toolkit/application.h"
#include "toolkit/picture.h"

namespace brikx {

OptionsCore::OptionsCore(GameModel& model, QObject* parent)
    : QObject(parent), m_model(model), m_musicPlayer(new MediaPlayer(this)), m_effectPlayer(new MediaPlayer(this))
{
    connect(m_musicPlayer, &MediaPlayer::notified, this, handler(this, &OptionsCore::musicPlayerNotify));
}

void OptionsCore::create()
{
    const int count = strToInt(readSetting(names::kSetNumber));
    // The list is filled when the window is made, from the model's count: a count above the cap
    // is refused here, at start-up.
    blocksets::listItems(count);
    m_model.setSetCount(count);
}

void OptionsCore::loadSettings()
{
    // Every setting is taken before the first media call: a track or sound that cannot be
    // opened must not leave settings stale, or the next hide would save stale values.
    m_model.loadSettings();
    m_musicPlayer->setFileName(m_model.settings().track);
    m_effectPlayer->setFileName(m_model.installPath() + names::kMoveWave);
    m_musicPlayer->open();
    m_effectPlayer->open();
    showBlockPreview();
}

void OptionsCore::showBlockPreview()
{
    struct Tell {
        OptionsCore& core;
        ~Tell()
        {
            if (core.m_previewListener)
                core.m_previewListener();
        }
    } tell{*this};
    const TSettings& settings = m_model.settings();
    const int set = m_model.chosenBlockSet();
    for (int i = 0; i < 7; ++i)
        m_preview[i] = loadPicture(blocksets::previewPath(settings.drive, settings.directory, set, blocksets::kLetters[i]));
}

void OptionsCore::playScreenMusic(const char* subPath)
{
    if (!m_model.musicOn())
        return;
    m_musicPlayer->setFileName(m_model.installPath() + subPath);
    m_musicPlayer->open();
    m_musicPlayer->play();
}

void OptionsCore::stopMusic()
{
    if (m_musicPlayer->isOpen())
        m_musicPlayer->stop();
}

void OptionsCore::musicPlayerNotify()
{
    if (!m_model.session().inProgress())
        return;
    m_musicPlayer->play();
    m_musicPlayer->setNotify(true);
}

}  // namespace brikx
