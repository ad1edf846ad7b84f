// Replays on the game window: every game is recorded (the generator's place before its first
// piece, who played, the handicap, and each action that changed the game with the steps run
// before it), and the Extras menu plays the last one back at 1x, 2x or 4x ("Replay last game",
// "Replay speed"), saves it to a file and opens one ("Save last replay...", "Open replay...").
// A replay plays through the controller like any game, with the recorded actions given before
// the steps they came before; any key or stick stops it, and it is never ranked. The window's
// generator is put back where it stood afterwards, so the games after a replay draw as if it
// had never been watched.
//
// A network match is recorded too, from this machine's view (NetworkMatch keeps what arrived
// from the other machine), and played back through the match with no network.
//
// The replay of each game entered into the high-score table is kept with the table
// (game/store/scorereplays.h) and watched from it.
#pragma once

#include "game/rules/actions.h"
#include "game/rules/randomsource.h"
#include "game/rules/replay.h"
#include "game/store/gamemodel.h"

#include <QObject>
#include <QString>

#include <array>
#include <optional>

class QAction;
class QMenu;

namespace brikx::engine {

class GameController;
class HighScoresWindow;
class NetworkMatch;

class ReplayItems : public QObject {
public:
    // The largest replay file read.
    static constexpr std::size_t kMaxFileSize = kMaxReplayFileSize;

    ReplayItems(GameController& controller, GameModel& model, QMenu& extras, HighScoresWindow& scores,
                QObject* parent = nullptr);
    ~ReplayItems() override;

    // The window's network match: its matches are recorded and played back through it.
    void attachNetwork(NetworkMatch& match);

    // Reads the speed kept in the store (the window is shown).
    void load();

    // The last game recorded to its end (or to its stop); nothing before the first.
    const std::optional<Replay>& lastGame() const { return m_last; }

    // Plays REPLAY back at the chosen speed (only while no game runs); it is kept, not copied,
    // while it plays.
    void play(Replay replay);
    bool playing() const { return m_playing; }
    int speed() const { return m_speed; }
    void setSpeed(int speed);

    // Writes the last game to FILE (a Windows path); throws the file layer's errors.
    void saveTo(const std::string& file) const;
    // Reads FILE and plays it; a file that is no replay, or a damaged one, throws an Exception
    // whose message says what is wrong with it.
    void openFrom(const std::string& file);

    // FILE with ".brp" added when its name has no extension; others are left as they are.
    static QString withExtension(const QString& file);
    // Where the file items' dialogs start: the folder of the file saved or opened last, kept in
    // the Extras subkey ("replayfolder"), while it exists; else the desktop's documents folder.
    static QString startFolder();

    // Handlers of the items; the file items ask for a file first (Save adds ".brp" to a name
    // with no extension).
    void replayLastClick();
    void saveClick();
    void openClick();

    QAction* replayLastItem = nullptr;
    QMenu* speedMenu = nullptr;
    std::array<QAction*, 3> speedItems{};  // 1x, 2x, 4x
    QAction* saveItem = nullptr;
    QAction* openItem = nullptr;

private:
    void started(bool twoPlayers, PlayMode mode, const std::optional<Handicap>& handicap);
    void sessionChanged();
    void showState();
    // The recording holds what a replay can: the game is stopped.
    void full();
    static void keepFolder(const QString& file);

    GameController& m_controller;
    GameModel& m_model;
    HighScoresWindow& m_scores;
    NetworkMatch* m_network = nullptr;
    std::optional<Replay> m_recording;
    std::optional<Replay> m_last;
    std::optional<ScriptedActions> m_script;
    std::optional<GameRandom> m_saved;
    bool m_playing = false;
    bool m_inProgress = false;
    bool m_stopping = false;
    int m_speed = 1;
};

}  // namespace brikx::engine
