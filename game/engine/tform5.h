// The game window "BRIKX": the two wells, the counters, the previews and the messages, its menu
// (starts, joysticks, game type, pause, Options, Stop, Exit), the step and refresh timers, the
// keys of both players and the joysticks. The rules live in Game; this window starts and steps
// it, turns keys into its actions and shows what it reports.
#pragma once

#include "game/engine/game.h"
#include "game/engine/gameports.h"
#include "game/engine/piecepictures.h"
#include "game/engine/randomsource.h"
#include "toolkit/form.h"

#include <QImage>
#include <QPixmap>

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;

namespace brikx {
class Image;
class RotateLabel;
class Timer;
}  // namespace brikx

namespace brikx::engine {

class HighScoresWindow;
class PlayfieldView;
class TForm1;
class TJoyControl;

// Virtual key codes of player 1's keys.
inline constexpr int kVkLeft = 37;
inline constexpr int kVkUp = 38;
inline constexpr int kVkRight = 39;
inline constexpr int kVkDown = 40;

class TForm5 : public Form, public GameWindowPort {
public:
    static constexpr int kClientWidth = 641;
    static constexpr int kClientHeight = 481;

    explicit TForm5(GameShell& shell);
    ~TForm5() override;

    // The handicap dialog, made after this window; "Handicap" shows it and the starts read it.
    void setHandicapDialog(TForm1* dialog) { m_handicap = dialog; }

    // Asks the player of a one-player game that earned a place in the high-score table for a
    // name (SCORE earned, the last name entered offered again); nullopt keeps the game out of
    // the table. The program wires the name dialog; with none set, no game is ranked.
    using NameAsker = std::function<std::optional<QString>(std::int64_t score, const QString& lastName)>;
    void setNameAsker(NameAsker asker) { m_askName = std::move(asker); }
    HighScoresWindow& highScoresWindow() { return *m_scores; }

    // GameWindowPort
    Form& form() override { return *this; }
    void setBlockSetIndex(const QString& index) override;
    bool gameInProgress() const override;

    // Handlers.
    void FormCreate() override;
    void FormShow() override;
    void FormClose(CloseAction& action) override;
    void Start1Click();
    void N2Players1Click();
    void Pause1Click();
    void Stop1Click();
    void Options1Click();
    void exit1Click();
    void HighScores1Click();
    void On1Click();
    void Off1Click();
    void Normal1Click();
    void Handicap1Click();
    void Timer1Timer();
    void Timer2Timer();
    void joyTimer();
    void JoyControl1JoyStick1Change();
    void JoyControl1JoyStick2Change();
    // Player 1's keys by virtual key code, player 2's by typed character.
    void FormKeyDown(int key);
    void FormKeyPress(QChar key);

    // Controls, named as designed.
    QAction* Start1 = nullptr;
    QAction* N2Players1 = nullptr;
    QMenu* Joysticks1 = nullptr;
    QAction* On1 = nullptr;
    QAction* Off1 = nullptr;
    QMenu* type1 = nullptr;
    QAction* Normal1 = nullptr;
    QAction* Handicap1 = nullptr;
    QAction* Pause1 = nullptr;
    QAction* Options1 = nullptr;
    QAction* Stop1 = nullptr;
    QAction* exit1 = nullptr;
    QAction* HighScores1 = nullptr;
    Image* Image1 = nullptr;  // background
    Image* Image3 = nullptr;  // player 1's next piece
    Image* Image5 = nullptr;  // player 2's next piece
    QLabel* score1 = nullptr;
    QLabel* level1 = nullptr;
    QLabel* Lines1 = nullptr;
    QLabel* score2 = nullptr;
    QLabel* level2 = nullptr;
    QLabel* Lines2 = nullptr;
    RotateLabel* Label1 = nullptr;
    RotateLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;  // player 1's block-set index
    QLineEdit* Edit2 = nullptr;  // player 2's block-set index
    QLineEdit* Edit3 = nullptr;  // player 2's current letter
    QLineEdit* Edit4 = nullptr;  // player 1's current letter
    Timer* Timer1 = nullptr;     // the game step
    Timer* Timer2 = nullptr;     // the 10 ms refresh
    Timer* joy = nullptr;        // the 75 ms joystick poll
    TJoyControl* JoyControl1 = nullptr;

    // The wells: Image2 and Image4 (the falling pieces) are drawn inside them.
    PlayfieldView& well(PlayerId who) { return *m_wells[index(who)]; }
    Game& game() { return m_game; }
    GameRandom& random() { return m_random; }
    const QString& installPath() const { return m_installPath; }
    bool redrawAll(PlayerId who) const { return m_redrawAll[index(who)]; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    static std::size_t index(PlayerId who) { return who == PlayerId::Two ? 1 : 0; }
    void makeMenu();
    void makeControls();
    void startGame(bool twoPlayers);
    void showPlayerStart(PlayerId who);
    void setRunningMenu(bool running);
    void stopGame();
    void writeCounters(bool bothPlayers);
    void showNewPiece(PlayerId who);
    void showPiecePicture(PlayerId who);
    void showPreview(PlayerId who);
    QPixmap picture(PlayerId who, char letter, int rotation);
    void RefreshWell(PlayerId who);
    void ClearPlayfield(PlayerId who);
    void showMessage(RotateLabel* label, const char* text, PlayerId over);
    void restLabels(bool both);
    void key(PlayerId who, KeyAction action);
    void remember(std::exception_ptr error);
    void rethrowRemembered();
    void recordScore();
    void showHighScores(int highlight);

    GameShell& m_shell;
    TForm1* m_handicap = nullptr;
    GameRandom m_random;
    Game m_game{m_random};
    PiecePictures m_pictures;
    QImage m_square;
    std::array<PlayfieldView*, 2> m_wells{};
    std::array<bool, 2> m_redrawAll{};
    QString m_installPath;
    // Each failing picture is reported once a game; a failing row-clear sound once a game.
    std::vector<QString> m_reportedPictures;
    bool m_soundReported = false;
    // The first error a handler met while it went on to its end.
    std::exception_ptr m_pendingError;
    NameAsker m_askName;
    HighScoresWindow* m_scores = nullptr;
};

}  // namespace brikx::engine
