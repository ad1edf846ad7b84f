// The game program's live state, owned by its main routine and shared by its windows: the
// settings as last loaded and as the player changes them (the link values "com", "irq", "baud",
// "tone" and "init" that no window shows included), the joystick switch, the session of the
// game window (idle, running or paused; one or two players; the game type and the handicap),
// the block sets chosen for the players, every choice of the Extras menu (typed), and the
// high-score table with its replays. Every saved choice goes through it to the store: windows
// read and change it and redraw when it tells them of a change; it never draws, plays or asks.
#pragma once

#include "game/rules/opponent.h"
#include "game/store/feel.h"
#include "game/store/highscores.h"
#include "game/store/settings.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brikx {

enum class SessionState { Idle, Running, Paused };
enum class GameType { Normal, Handicap };
// Who plays the game that runs or ran last: people on the keyboard and joysticks, a person
// against the computer (player 2), the computer alone as player 1 for the curious, a recorded
// game played back, or a person against a person on another machine (player 2's well is
// theirs, drawn from the network).
enum class PlayMode { People, AgainstComputer, Watching, Replay, Network };

struct Session {
    SessionState state = SessionState::Idle;
    bool twoPlayers = false;
    GameType type = GameType::Normal;
    PlayMode mode = PlayMode::People;
    // The handicap dialog's texts, as the player left them (the dialog checks them on OK).
    std::string handicapLevel = "1";
    std::string handicapLines = "0";

    bool inProgress() const { return state != SessionState::Idle; }
};

class GameModel {
public:
    enum class Change { Settings, Joysticks, Session, Extras };
    using Listener = std::function<void(Change)>;

    // The settings a program starts with before any load: music, sound and tone on, no block
    // set, link port, interrupt or speed chosen ("-1"), the texts empty.
    GameModel();

    // LISTENER hears of every change from now on, after those subscribed before it, until
    // OWNER unsubscribes (an owner that goes away must: the model outlives its windows).
    void subscribe(const void* owner, Listener listener);
    void unsubscribe(const void* owner);

    // ---- settings ----
    const TSettings& settings() const { return m_settings; }
    // Whether the last load filled the settings from the store: until one has, nothing is saved.
    bool settingsLoaded() const { return m_loaded; }
    bool musicOn() const { return m_settings.music == "on"; }
    bool soundOn() const { return m_settings.sound == "on"; }
    // The drive text followed by the directory text.
    std::string installPath() const { return InstallPath(m_settings.drive, m_settings.directory); }

    // The number of block sets the install says it holds ("setnumber"), read by the caller.
    int setCount() const { return m_setCount; }
    void setSetCount(int count) { m_setCount = count; }

    // Loads the store and normalises what it holds the way the settings are kept: "on" stays
    // "on" and anything else is "off"; a set, port, interrupt or speed index that names no item
    // becomes "-1". Throws what LoadSettings throws, and then keeps the settings as they were.
    // A set index, port, interrupt or speed that is no number throws EConvertError: the values
    // before it in that order (switches, texts, then the set) are taken, those after it stay.
    // Both players' block sets become the stored set index, even one that names no set.
    void loadSettings();
    // Writes the settings to the store once a load has filled them; before that, nothing.
    void saveSettings() const;
    // Writes the settings to the store whether or not a load has filled them.
    void saveSettingsNow() const;

    void setMusicOn(bool on);
    void setSoundOn(bool on);
    void setTrack(const std::string& track);
    // The set chosen in the list (-1: none). The players keep drawing the set they had until
    // the next load.
    void setChosenBlockSet(int index);
    int chosenBlockSet() const;

    // The block set a player's pieces are drawn from (player 0 or 1).
    int playerBlockSet(int player) const { return m_playerSets[player == 1 ? 1 : 0]; }

    // ---- joysticks ----
    bool joysticksOn() const { return m_joysticksOn; }
    void setJoysticksOn(bool on);
    // Writes the switch to the settings key's value "joystick" ("on" or "off"). Throws
    // ERegistryException naming the value when it cannot (the key missing included).
    void keepJoysticks() const;

    // ---- the game window's session ----
    const Session& session() const { return m_session; }
    void setSessionState(SessionState state);
    void setTwoPlayers(bool twoPlayers);
    void setGameType(GameType type);
    void setHandicapTexts(const std::string& level, const std::string& lines);
    void setPlayMode(PlayMode mode);

    // ---- the Extras menu's choices, kept in the Extras subkey as they change ----
    // Reads them all from the store, and the joystick switch from the settings key (the game
    // window is shown). Never throws: what is missing or unreadable keeps its default (the
    // strength Normal, the speed 1x, no port or address kept, the switch Off).
    void loadChoices();
    // The computer player's strength (value "opponent": "easy", "normal" or "hard").
    engine::Strength opponentStrength() const { return m_strength; }
    // Changes and keeps it; throws ERegistryException when it cannot be kept.
    void setOpponentStrength(engine::Strength strength);
    // How the game feels in the hands: the choices and the players' controls (game/store/feel.h).
    const FeelChoices& feel() const { return m_feel; }
    // Changes them for this run only (tests, the window's own size changes).
    void setFeel(const FeelChoices& feel);
    // Changes and keeps them; throws what feel::save throws, with the change made.
    void keepFeel(const FeelChoices& feel);
    // The replay speed, 1, 2 or 4 (value "replayspeed"); changing it keeps it, and throws
    // ERegistryException when it cannot be kept.
    int replaySpeed() const { return m_replaySpeed; }
    void setReplaySpeed(int speed);
    // The port last listened on (value "netport") and the match last joined (value "netjoin",
    // as typed: host:port), when kept. Keeping them never throws: a store that cannot be
    // written costs only the remembering.
    std::optional<std::uint16_t> netPort() const { return m_netPort; }
    void keepNetPort(std::uint16_t port);
    const std::string& joinAddress() const { return m_joinAddress; }
    void keepJoinAddress(const std::string& address);
    // The folder a replay was last saved to or opened from, in drive form (value
    // "replayfolder"); empty when none is kept. Keeping it never throws, as above.
    const std::string& replayFolder() const { return m_replayFolder; }
    void keepReplayFolder(const std::string& driveFolder);

    // ---- the high-score table and its replays (game/store/highscores.h, scorereplays.h) ----
    std::vector<highscores::Entry> highScores() const;
    std::string lastName() const;
    // Enters ENTRY into the table and keeps its name as the last one entered, and REPLAY (the
    // file's bytes, when there is one) with it; returns its row. Throws what the store throws.
    int rankScore(const highscores::Entry& entry, const std::vector<unsigned char>* replay);
    // The replay kept with ENTRY, or nothing (one larger than a replay file may be included).
    // Never throws; whether there is one is known without reading it.
    std::optional<std::vector<unsigned char>> scoreReplay(const highscores::Entry& entry) const;
    bool hasScoreReplay(const highscores::Entry& entry) const;

private:
    void changed(Change change);

    TSettings m_settings;
    bool m_loaded = false;
    int m_setCount = 0;
    std::array<int, 2> m_playerSets{0, 0};
    bool m_joysticksOn = false;
    Session m_session;
    engine::Strength m_strength = engine::Strength::Normal;
    FeelChoices m_feel;
    int m_replaySpeed = 1;
    std::optional<std::uint16_t> m_netPort;
    std::string m_joinAddress;
    std::string m_replayFolder;
    std::vector<std::pair<const void*, Listener>> m_listeners;
};

}  // namespace brikx
