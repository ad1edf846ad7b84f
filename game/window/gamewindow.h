// The game window "BRIKX", form GameWindow of the design: the two wells, the counters, the
// previews and the messages, and its menu (starts, joysticks, game type, pause, Options, Stop,
// Exit, High Scores). It is a view: the game runs in its GameController, the session and the
// settings live in the game model, and the keyboard and joysticks are sources of the action
// stream (playerinput.h). The window shows what they report and turns menu picks into calls.
//
// Designed controls, by role: menu items onePlayerItem Start1, twoPlayersItem N2Players1,
// joysticksMenu Joysticks1 with joysticksOnItem On1 and joysticksOffItem Off1, gameTypeMenu
// type1 with normalItem Normal1 and handicapItem Handicap1, pauseItem Pause1, optionsItem
// Options1, stopItem Stop1, exitItem exit1, highScoresItem HighScores1, and the Extras menu
// extrasMenu that this game adds after them (each extra brings its items in a class of its
// own: the computer player's are OpponentItems, the network match's NetworkItems); background Image1;
// for each player (panel(PlayerId)): well (with the falling piece, Image2 and Image4),
// nextPiecePicture Image3 and Image5, scoreLabel score1 and score2, levelLabel level1 and
// level2, linesLabel Lines1 and Lines2, messageLabel Label1 and Label2; the step timer Timer1
// (in the controller), the joystick timer joy and JoyControl1 (in the joystick input). The
// design's 10 ms refresh timer Timer2 is gone: a well is drawn when something in it changed. The hidden fields Edit1 to Edit4 are gone: the block
// sets are the model's and the pieces' letters the game's.
#pragma once

#include "game/rules/game.h"
#include "game/window/gamecontroller.h"
#include "game/window/piecepictures.h"
#include "toolkit/form.h"

#include <QImage>
#include <QPixmap>

#include <array>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;

namespace brikx {
class GameModel;
class GameServices;
class Image;
class RotateLabel;
class Timer;
}  // namespace brikx

namespace brikx::engine {

class FeelItems;
class KeyboardInput;
class HandicapDialog;
class HighScoresWindow;
class JoystickInput;
class NameLabel;
class NetworkItems;
class OpponentItems;
class PlayfieldView;
class ReplayItems;

class GameWindow : public Form, private GameView {
public:
    static constexpr int kClientWidth = 641;
    static constexpr int kClientHeight = 481;

    GameWindow(GameModel& model, GameServices& services);
    ~GameWindow() override;

    // The handicap dialog, made after this window; "Handicap" shows it.
    void setHandicapDialog(HandicapDialog* dialog) { m_handicap = dialog; }
    void setNameAsker(GameController::NameAsker asker) { m_controller->setNameAsker(std::move(asker)); }
    HighScoresWindow& highScoresWindow() { return *m_scores; }
    GameController& controller() { return *m_controller; }
    JoystickInput& joystickInput() { return *m_joysticks; }
    OpponentItems& opponentItems() { return *m_opponent; }
    NetworkItems& networkItems() { return *m_network; }
    FeelItems& feelItems() { return *m_feel; }
    KeyboardInput& keyboard() { return *m_keyboard; }
    ReplayItems& replayItems() { return *m_replays; }

    void FormCreate() override;
    void FormShow() override;
    void FormClose(CloseAction& action) override;

    // Handlers of the menu's items (the designed Start1Click, N2Players1Click, Pause1Click,
    // Stop1Click, Options1Click, exit1Click, HighScores1Click, On1Click, Off1Click,
    // Normal1Click, Handicap1Click).
    void onePlayerClick();
    void twoPlayersClick();
    void pauseClick();
    void stopClick();
    void optionsClick();
    void exitClick();
    void highScoresClick();
    void joysticksOnClick();
    void joysticksOffClick();
    void normalClick();
    void handicapClick();

    QAction* onePlayerItem = nullptr;
    QAction* twoPlayersItem = nullptr;
    QMenu* joysticksMenu = nullptr;
    QAction* joysticksOnItem = nullptr;
    QAction* joysticksOffItem = nullptr;
    QMenu* gameTypeMenu = nullptr;
    QAction* normalItem = nullptr;
    QAction* handicapItem = nullptr;
    QAction* pauseItem = nullptr;
    QAction* optionsItem = nullptr;
    QAction* stopItem = nullptr;
    QAction* exitItem = nullptr;
    QAction* highScoresItem = nullptr;
    QMenu* extrasMenu = nullptr;
    // Everything the game shows below the menu, at its designed size; full screen and a larger
    // window show it scaled (scaledstage.h).
    QWidget* scene = nullptr;
    Image* background = nullptr;
    // "REPLAY AT 2x - ANY KEY STOPS IT" above the wells while a replay plays.
    RotateLabel* replayCaption = nullptr;
    // Over the picture's "Player 2" in a match against the computer: its name and strength.
    NameLabel* computerLabel = nullptr;

    // One player's side of the window.
    struct Panel {
        PlayfieldView* well = nullptr;
        Image* nextPiecePicture = nullptr;
        QLabel* scoreLabel = nullptr;
        QLabel* levelLabel = nullptr;
        QLabel* linesLabel = nullptr;
        RotateLabel* messageLabel = nullptr;
    };
    Panel& panel(PlayerId who) { return m_panels[index(who)]; }
    PlayfieldView& well(PlayerId who) { return *panel(who).well; }
    Game& game() { return m_controller->game(); }
    bool redrawAll(PlayerId who) const { return m_redrawAll[index(who)]; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    static std::size_t index(PlayerId who) { return who == PlayerId::Two ? 1 : 0; }
    void makeMenu();
    // The Extras menu, after the designed items: each extra adds its own items here.
    void makeExtras(QMenuBar* bar);
    void makeControls();
    // A person's action, from the keyboard or a joystick: the session decides whether it plays.
    void personAct(const GameAction& action);
    // The keyboard and joysticks hand their actions to personAct().
    class PersonActions : public ActionSink {
    public:
        explicit PersonActions(GameWindow& window) : m_window(window) {}
        void act(const GameAction& action) override { m_window.personAct(action); }

    private:
        GameWindow& m_window;
    };
    // Menu and checks follow the model: the session, the game type, the joystick switch.
    void showSession();
    void showJoysticks();

    // GameView
    void prepareStart(bool twoPlayers, PlayMode mode, bool computerTwo) override;
    void showPlayerStart(PlayerId who) override;
    void showCounters(bool bothPlayers) override;
    void showPaused(bool twoPlayers) override;
    void showContinued() override;
    void showGameOver(std::optional<PlayerId> winner) override;
    void showLanding(PlayerId who) override;
    void showRowsChanged(PlayerId who) override;
    void refreshWell(PlayerId who) override;
    void showTurn(PlayerId who) override;
    void showHighScores(int highlight) override;

    void showNewPiece(PlayerId who);
    void showPiecePicture(PlayerId who);
    void showPreview(PlayerId who);
    QPixmap picture(PlayerId who, char letter, int rotation);
    void showMessage(PlayerId over, const char* text);
    void restMessages(bool both);

    GameModel& m_model;
    GameServices& m_services;
    GameController* m_controller = nullptr;
    PersonActions m_person{*this};
    KeyboardInput* m_keyboard = nullptr;
    JoystickInput* m_joysticks = nullptr;
    OpponentItems* m_opponent = nullptr;
    NetworkItems* m_network = nullptr;
    FeelItems* m_feel = nullptr;
    ReplayItems* m_replays = nullptr;
    HandicapDialog* m_handicap = nullptr;
    HighScoresWindow* m_scores = nullptr;
    PiecePictures m_pictures;
    QImage m_square;
    std::array<Panel, 2> m_panels{};
    std::array<bool, 2> m_redrawAll{};
    bool m_computerTwo = false;  // the computer plays player 2 in the game shown
};

}  // namespace brikx::engine
