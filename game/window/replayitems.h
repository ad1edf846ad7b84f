// Replays on the game window: the match session keeps every game's timeline (game/match), and
// the Extras menu plays the last one back at 1x, 2x or 4x ("Replay last game", "Replay
// speed"), saves it to a file and opens one ("Save last replay...", "Open replay..."). A replay
// plays through the session's slots like any game; any key or stick stops it, and it is never
// ranked. A network match plays back through the window's network play, with no network.
//
// The replay of each game entered into the high-score table is kept with the table
// (game/store/scorereplays.h) and watched from it.
#pragma once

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

    // Shows the speed the model holds (the window is shown).
    void load();

    // The last game recorded to its end (or to its stop); nothing before the first.
    const std::optional<Replay>& lastGame() const;

    // Plays REPLAY back at the chosen speed (only while no game runs); it is kept, not copied,
    // while it plays.
    void play(Replay replay);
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
    QString startFolder() const;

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
    void showState();
    void keepFolder(const QString& file);

    GameController& m_controller;
    GameModel& m_model;
    HighScoresWindow& m_scores;
    NetworkMatch* m_network = nullptr;
    int m_speed = 1;
};

}  // namespace brikx::engine
