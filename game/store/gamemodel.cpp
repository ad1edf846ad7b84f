/*
 * Keeps the program's settings, session and Extras choices in memory and moves them to and from
 * the store. A changed value is set before changed() tells the listeners, so a listener that reads
 * the model back sees the new state. Where a choice is also written, the write comes last, and a
 * failed one leaves the change in force for this run. The number of block sets must be set before
 * loadSettings() or setChosenBlockSet(), which check indexes against it. High scores are not held
 * here: each call goes to the store.
 */
#include "game/store/gamemodel.h"

#include "common/names.h"
#include "game/store/convert.h"
#include "game/store/extras.h"
#include "game/store/scorereplays.h"
#include "platform/exception.h"

#include <charconv>

namespace brikx {

namespace {

// The lists of the link settings each hold five items.
constexpr int kLinkChoices = 5;

std::string onOff(bool on) { return on ? "on" : "off"; }

// The index text a list keeps for stored index N: N when it names one of COUNT items, else "-1".
std::string listIndex(int n, int count) { return std::to_string(n >= 0 && n < count ? n : -1); }

constexpr const char* kReplaySpeed = "replayspeed";
constexpr const char* kReplayFolder = "replayfolder";

// A port as kept: a whole number from 1 to 65535 in at most five digits, and nothing else.
std::optional<std::uint16_t> portFrom(const std::string& text)
{
    // With at most five digits the value cannot overflow. Leading zeros count towards the length:
    // "00080" gives 80, one more zero is refused.
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first character that is no digit, so "80x" would pass as 80
    // without the check that it reached the end. For an unsigned value it takes no sign.
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 65535)
        return std::nullopt;
    return std::uint16_t(value);
}

}  // namespace

GameModel::GameModel()
{
    m_settings.music = m_settings.sound = m_settings.tone = "on";
    // "-1" rather than an empty text, so that chosenBlockSet() can turn it into a number before
    // any load.
    m_settings.bloc = m_settings.com = m_settings.irq = m_settings.baud = "-1";
}

void GameModel::subscribe(const void* owner, Listener listener)
{
    m_listeners.emplace_back(owner, std::move(listener));
}

void GameModel::unsubscribe(const void* owner)
{
    // The owner is only compared as an address, and all the listeners it subscribed go at once.
    std::erase_if(m_listeners, [owner](const auto& entry) { return entry.first == owner; });
}

// Calls the listeners in the order they subscribed. One added during the round hears from the next
// change on.
void GameModel::changed(Change change)
{
    // A copy: a listener may subscribe or unsubscribe while it hears.
    const auto listeners = m_listeners;
    for (const auto& entry : listeners)
        entry.second(change);
}

void GameModel::loadSettings()
{
    // If LoadSettings throws, the flag stays false and saveSettings() writes nothing. Reading into
    // a local keeps m_settings untouched in that case.
    m_loaded = false;
    TSettings stored;
    LoadSettings(stored);

    // Each value is taken as soon as it is known: a later one that is no number must not undo
    // the earlier ones, which the next save writes back.
    try {
        // Only the exact text "on" counts; "On" becomes "off".
        m_settings.music = onOff(stored.music == "on");
        m_settings.sound = onOff(stored.sound == "on");
        m_settings.tone = onOff(stored.tone == "on");
        m_settings.track = stored.track;
        m_settings.drive = stored.drive;
        m_settings.directory = stored.directory;
        m_settings.init = stored.init;
        // Set before the numbers are read, so a text among them that is no number does not block
        // later saves.
        m_loaded = true;
        const int set = strToInt(stored.bloc);
        m_settings.bloc = listIndex(set, m_setCount);
        // The players get the raw index, not the checked one: with 5 sets and a stored "7", bloc
        // becomes "-1" but both players hold 7.
        m_playerSets = {set, set};
        m_settings.com = listIndex(strToInt(stored.com), kLinkChoices);
        m_settings.irq = listIndex(strToInt(stored.irq), kLinkChoices);
        m_settings.baud = listIndex(strToInt(stored.baud), kLinkChoices);
    } catch (...) {
        // Some values may have been taken already, so the listeners must hear of them before the
        // error goes on to the caller.
        changed(Change::Settings);
        throw;
    }
    changed(Change::Settings);
}

void GameModel::saveSettings() const
{
    // Before a load m_settings holds only starting values, and writing those would replace what
    // the store has.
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
    // With 3 sets, 0 to 2 are kept and 3 becomes "-1"; while the count is still 0, every index
    // does.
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

void GameModel::keepJoysticks() const
{
    // With the key missing no key is open, and the write says which value failed.
    writeSetting(names::kJoystick, m_joysticksOn ? "on" : "off");
}

void GameModel::loadChoices()
{
    m_strength = engine::strengthFromName(extras::read(names::kOpponent)).value_or(engine::Strength::Normal);
    const std::string speed = extras::read(kReplaySpeed);
    // Only the exact texts "2" and "4" count; anything else, "1" included, gives 1.
    m_replaySpeed = speed == "2" ? 2 : speed == "4" ? 4 : 1;
    m_netPort = portFrom(extras::read(names::kNetPort));
    m_joinAddress = extras::read(names::kNetJoin);
    m_replayFolder = extras::read(kReplayFolder);
    m_feel = feel::load();
    changed(Change::Extras);
    bool on = false;
    try {
        const std::string value = readSetting(names::kJoystick);
        // "On" is accepted here, unlike for the switches in loadSettings().
        on = value == "on" || value == "On";
    } catch (const Exception&) {
        // An unreadable value counts as Off, like a missing one.
    }
    // Outside the try block, so that an Exception from a listener is not taken for an unreadable
    // value. Listeners hear twice per load: Extras above, Joysticks here.
    setJoysticksOn(on);
}

void GameModel::setOpponentStrength(engine::Strength strength)
{
    m_strength = strength;
    changed(Change::Extras);
    extras::write(names::kOpponent, engine::strengthName(strength));
}

void GameModel::setFeel(const FeelChoices& feel)
{
    // Equal choices tell nobody, which spares the listeners a needless redraw.
    if (feel == m_feel)
        return;
    m_feel = feel;
    changed(Change::Extras);
}

void GameModel::keepFeel(const FeelChoices& feel)
{
    setFeel(feel);
    // Saved even when setFeel() found nothing new: an earlier setFeel() may have changed the
    // choices for this run without writing them.
    feel::save(feel);
}

void GameModel::setReplaySpeed(int speed)
{
    // The corrected speed is what gets stored, so asking for 3 keeps "1".
    m_replaySpeed = speed == 2 || speed == 4 ? speed : 1;
    changed(Change::Extras);
    extras::write(kReplaySpeed, std::to_string(m_replaySpeed));
}

void GameModel::keepNetPort(std::uint16_t port)
{
    // Listeners are not told of a new port, nor of a new address or folder below; windows read
    // these when they need them.
    m_netPort = port;
    try {
        extras::write(names::kNetPort, std::to_string(port));
    } catch (const Exception&) {
    }
}

void GameModel::keepJoinAddress(const std::string& address)
{
    m_joinAddress = address;
    try {
        extras::write(names::kNetJoin, address);
    } catch (const Exception&) {
    }
}

void GameModel::keepReplayFolder(const std::string& driveFolder)
{
    m_replayFolder = driveFolder;
    try {
        extras::write(kReplayFolder, driveFolder);
    } catch (const Exception&) {
    }
}

std::vector<highscores::Entry> GameModel::highScores() const { return highscores::load(); }

std::string GameModel::lastName() const { return highscores::lastName(); }

int GameModel::rankScore(const highscores::Entry& entry, const std::vector<unsigned char>* replay)
{
    // The table is read afresh, so the entry is ranked against what is stored now.
    std::vector<highscores::Entry> table = highscores::load();
    const int rank = highscores::insert(table, entry);
    highscores::setLastName(entry.name);
    highscores::save(table);
    // Comes after the save, so a failure to keep the replay leaves the entry in the table. keep()
    // is handed the table with the new entry already inserted.
    if (replay)
        scorereplays::keep(entry, *replay, table);
    return rank;
}

std::optional<std::vector<unsigned char>> GameModel::scoreReplay(const highscores::Entry& entry) const
{
    return scorereplays::find(entry);
}

bool GameModel::hasScoreReplay(const highscores::Entry& entry) const { return scorereplays::has(entry); }

}  // namespace brikx
