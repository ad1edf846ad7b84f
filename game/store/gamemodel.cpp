#include "game/store/gamemodel.h"

#include "game/store/convert.h"

namespace brikx {

namespace {

// The lists of the link settings each hold five items.
constexpr int kLinkChoices = 5;

std::string onOff(bool on) { return on ? "on" : "off"; }

// The index text a list keeps for stored index N: N when it names one of COUNT items, else "-1".
std::string listIndex(int n, int count) { return std::to_string(n >= 0 && n < count ? n : -1); }

}  // namespace

GameModel::GameModel()
{
    m_settings.music = m_settings.sound = m_settings.tone = "on";
    m_settings.bloc = m_settings.com = m_settings.irq = m_settings.baud = "-1";
}

void GameModel::subscribe(const void* owner, Listener listener)
{
    m_listeners.emplace_back(owner, std::move(listener));
}

void GameModel::unsubscribe(const void* owner)
{
    std::erase_if(m_listeners, [owner](const auto& entry) { return entry.first == owner; });
}

void GameModel::changed(Change change)
{
    // A copy: a listener may subscribe or unsubscribe while it hears.
    const auto listeners = m_listeners;
    for (const auto& entry : listeners)
        entry.second(change);
}

void GameModel::loadSettings()
{
    m_loaded = false;
    TSettings stored;
    LoadSettings(stored);

    // Each value is taken as soon as it is known: a later one that is no number must not undo
    // the earlier ones, which the next save writes back.
    try {
        m_settings.music = onOff(stored.music == "on");
        m_settings.sound = onOff(stored.sound == "on");
        m_settings.tone = onOff(stored.tone == "on");
        m_settings.track = stored.track;
        m_settings.drive = stored.drive;
        m_settings.directory = stored.directory;
        m_settings.init = stored.init;
        m_loaded = true;
        const int set = strToInt(stored.bloc);
        m_settings.bloc = listIndex(set, m_setCount);
        m_playerSets = {set, set};
        m_settings.com = listIndex(strToInt(stored.com), kLinkChoices);
        m_settings.irq = listIndex(strToInt(stored.irq), kLinkChoices);
        m_settings.baud = listIndex(strToInt(stored.baud), kLinkChoices);
    } catch (...) {
        changed(Change::Settings);
        throw;
    }
    changed(Change::Settings);
}

void GameModel::saveSettings() const
{
    if (m_loaded)
        SaveSettings(m_settings);
}

void GameModel::saveSettingsNow() const { SaveSettings(m_settings); }

void GameModel::setMusicOn(bool on)
{
    m_settings.music = onOff(on);
    changed(Change::Settings);
}

void GameModel::setSoundOn(bool on)
{
    m_settings.sound = onOff(on);
    changed(Change::Settings);
}

void GameModel::setTrack(const std::string& track)
{
    m_settings.track = cutToCapacity(track, TSettings::kLongCapacity);
    changed(Change::Settings);
}

void GameModel::setChosenBlockSet(int index)
{
    m_settings.bloc = listIndex(index, m_setCount);
    changed(Change::Settings);
}

int GameModel::chosenBlockSet() const { return strToInt(m_settings.bloc); }

void GameModel::setJoysticksOn(bool on)
{
    m_joysticksOn = on;
    changed(Change::Joysticks);
}

void GameModel::setSessionState(SessionState state)
{
    m_session.state = state;
    changed(Change::Session);
}

void GameModel::setTwoPlayers(bool twoPlayers)
{
    m_session.twoPlayers = twoPlayers;
    changed(Change::Session);
}

void GameModel::setGameType(GameType type)
{
    m_session.type = type;
    changed(Change::Session);
}

void GameModel::setHandicapTexts(const std::string& level, const std::string& lines)
{
    m_session.handicapLevel = level;
    m_session.handicapLines = lines;
    changed(Change::Session);
}

void GameModel::setPlayMode(PlayMode mode)
{
    m_session.mode = mode;
    changed(Change::Session);
}

void GameModel::setOpponentStrength(const std::string& strength)
{
    m_opponentStrength = strength;
    changed(Change::Extras);
}

void GameModel::setFeel(const FeelChoices& feel)
{
    if (feel == m_feel)
        return;
    m_feel = feel;
    changed(Change::Extras);
}

}  // namespace brikx
