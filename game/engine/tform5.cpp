/*
 * Runs the game window: menu handlers start, pause and stop the game, one timer steps the rules
 * and a second, faster one redraws the wells. Keys and joysticks become actions on the game
 * object, which owns the position; the refresh reads that position back, so moves need no drawing
 * of their own. Each well has a flag asking for a whole redraw, which the next refresh uses up.
 * Errors met halfway through a handler are remembered and thrown at its end, so that the board,
 * counters and menu are finished first.
 */
#include "game/engine/tform5.h"

#include "common/names.h"
#include "assets/artwork.h"
#include "game/engine/highscoreswindow.h"
#include "game/engine/playfieldview.h"
#include "game/engine/tform1.h"
#include "game/engine/tjoycontrol.h"
#include "platform/exception.h"
#include "platform/registry.h"
#include "toolkit/application.h"
#include "toolkit/colors.h"
#include "toolkit/fonts.h"
#include "toolkit/image.h"
#include "toolkit/rotatelabel.h"
#include "toolkit/timer.h"

#include <QAction>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace brikx::engine {

namespace {

constexpr int kRefreshMs = 10;
// A stick kept in one direction repeats its move at this pace, about 13 times a second.
constexpr int kJoyPollMs = 75;

// Where a player's well lies on the window.
constexpr QPoint kWellOrigin[2] = {{102, 90}, {429, 90}};
// The message labels: shown over the well, at rest below it.
constexpr QPoint kMessagePlace[2] = {{102, 200}, {429, 200}};
constexpr QPoint kRestPlace[2] = {{130, 365}, {460, 365}};

const char* const kGameOver = "   GAME OVER!";
const char* const kYouWin = "     YOU WIN!";
const char* const kPaused = "      PAUSED";

QLabel* counterLabel(QWidget* parent, int left, int top, int width, int height)
{
    auto* label = new QLabel(parent);
    label->setGeometry(left, top, width, height);
    label->setFont(fonts::pixelFont("Small Fonts", 9));
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The label paints its own white ground; otherwise the background picture would show through
    // behind the digits.
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, colors::kWhite);
    pal.setColor(QPalette::WindowText, colors::kBlack);
    label->setPalette(pal);
    label->setContentsMargins(0, 0, 0, 0);
    label->setIndent(0);
    return label;
}

QLineEdit* hiddenEdit(QWidget* parent, const char* text)
{
    // These fields are never shown here; they serve as text storage for the block sets and the
    // current letters.
    auto* edit = new QLineEdit(QString::fromLatin1(text), parent);
    edit->hide();
    return edit;
}

QAction* item(QMenuBar* bar, const char* caption, const char* hint)
{
    QAction* action = bar->addAction(QString::fromLatin1(caption));
    action->setStatusTip(QString::fromLatin1(hint));
    action->setToolTip(QString::fromLatin1(hint));
    return action;
}

}  // namespace

TForm5::TForm5(GameShell& shell) : m_shell(shell)
{
    setWindowTitle(QStringLiteral("BRIKX"));
    setBorderStyle(BorderStyle::Single);
    setPosition(Position::ScreenCenter);
    // The window itself must be able to take the focus, because the players' keys arrive in its
    // own key handler.
    setFocusPolicy(Qt::StrongFocus);
    makeMenu();
    setClientSize(kClientWidth, kClientHeight);
    setColor(colors::kWhite);
    makeControls();

    Timer1 = new Timer(this);
    Timer1->setEnabled(false);
    Timer1->setInterval(kFirstInterval);
    // The refresh has nothing to draw before the first start; it idles until then.
    Timer2 = new Timer(this);
    Timer2->setEnabled(false);
    Timer2->setInterval(kRefreshMs);
    joy = new Timer(this);
    joy->setEnabled(false);
    joy->setInterval(kJoyPollMs);
    connect(Timer1, &Timer::timer, this, handler(this, &TForm5::Timer1Timer));
    connect(Timer2, &Timer::timer, this, handler(this, &TForm5::Timer2Timer));
    connect(joy, &Timer::timer, this, handler(this, &TForm5::joyTimer));

    JoyControl1 = new TJoyControl(this);
    // The control reports a change without saying what changed, so the argument is dropped and the
    // handlers ask for the state themselves.
    JoyControl1->OnJoyStick1Change = [this](TJoyControl*) { JoyControl1JoyStick1Change(); };
    JoyControl1->OnJoyStick2Change = [this](TJoyControl*) { JoyControl1JoyStick2Change(); };
}

TForm5::~TForm5() = default;

void TForm5::makeMenu()
{
    auto* bar = new QMenuBar;
    Start1 = item(bar, "1 Player", "Start 1 PLAYER game");
    N2Players1 = item(bar, "2 Players", "Start 2 PLAYERS game");
    Joysticks1 = bar->addMenu(QStringLiteral("Joystick(s)"));
    Joysticks1->menuAction()->setStatusTip(QStringLiteral("Enable/Disable Joystick(s)"));
    Joysticks1->menuAction()->setToolTip(QStringLiteral("Enable/Disable Joystick(s)"));
    On1 = Joysticks1->addAction(QStringLiteral("On"));
    Off1 = Joysticks1->addAction(QStringLiteral("Off"));
    type1 = bar->addMenu(QStringLiteral("Game Type"));
    type1->menuAction()->setStatusTip(QStringLiteral("Choose game type"));
    type1->menuAction()->setToolTip(QStringLiteral("Choose game type"));
    Normal1 = type1->addAction(QStringLiteral("Normal"));
    type1->addSeparator();
    Handicap1 = type1->addAction(QStringLiteral("Handicap"));
    Pause1 = item(bar, "Pause", "Pause game");
    Pause1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    Pause1->setShortcutContext(Qt::WindowShortcut);
    Options1 = item(bar, "Options", "Go to Options");
    Stop1 = item(bar, "Stop", "Stop game");
    exit1 = item(bar, "Exit", "Exit to main screen");
    HighScores1 = item(bar, "High Scores", "Show the ten best games");
    // The entries are not joined in an action group, so nothing unticks the partner by itself; the
    // four click handlers keep each pair exclusive.
    for (QAction* checkable : {On1, Off1, Normal1, Handicap1})
        checkable->setCheckable(true);
    Off1->setChecked(true);
    Normal1->setChecked(true);
    Pause1->setEnabled(false);
    Stop1->setEnabled(false);
    setMenuBar(bar);

    connect(Start1, &QAction::triggered, this, handler(this, &TForm5::Start1Click));
    connect(N2Players1, &QAction::triggered, this, handler(this, &TForm5::N2Players1Click));
    connect(On1, &QAction::triggered, this, handler(this, &TForm5::On1Click));
    connect(Off1, &QAction::triggered, this, handler(this, &TForm5::Off1Click));
    connect(Normal1, &QAction::triggered, this, handler(this, &TForm5::Normal1Click));
    connect(Handicap1, &QAction::triggered, this, handler(this, &TForm5::Handicap1Click));
    connect(Pause1, &QAction::triggered, this, handler(this, &TForm5::Pause1Click));
    connect(Options1, &QAction::triggered, this, handler(this, &TForm5::Options1Click));
    connect(Stop1, &QAction::triggered, this, handler(this, &TForm5::Stop1Click));
    connect(exit1, &QAction::triggered, this, handler(this, &TForm5::exit1Click));
    connect(HighScores1, &QAction::triggered, this, handler(this, &TForm5::HighScores1Click));
    m_scores = new HighScoresWindow(this);
}

void TForm5::makeControls()
{
    QWidget* area = client();
    // Sibling widgets created later lie above earlier ones, so the background has to be made
    // before the wells, counters and labels.
    Image1 = new Image(area);
    Image1->setGeometry(0, 0, kClientWidth, kClientHeight);
    Image1->setStretch(true);
    Image1->setPicture(QPixmap::fromImage(artwork::image(artwork::kGameBackground)));

    m_square = artwork::image(artwork::kGameSquare);
    for (int i = 0; i < 2; ++i) {
        m_wells[i] = new PlayfieldView(area);
        m_wells[i]->move(kWellOrigin[i]);
        m_wells[i]->setSquare(m_square);
    }

    Image3 = new Image(area);
    Image3->setGeometry(136, 351, 41, 42);
    Image3->setCenter(true);
    Image5 = new Image(area);
    Image5->setGeometry(466, 351, 41, 42);
    Image5->setCenter(true);

    score1 = counterLabel(area, 228, 110, 45, 11);
    level1 = counterLabel(area, 227, 160, 46, 11);
    Lines1 = counterLabel(area, 227, 209, 46, 11);
    score2 = counterLabel(area, 367, 110, 44, 9);
    level2 = counterLabel(area, 366, 160, 45, 11);
    Lines2 = counterLabel(area, 365, 209, 44, 11);

    Label1 = new RotateLabel(area);
    Label2 = new RotateLabel(area);
    for (RotateLabel* label : {Label1, Label2}) {
        label->setFont(fonts::pixelFont("MS Sans Serif", 13, fonts::Bold));
        label->setTextColor(colors::kBlack);
        label->setEffect(TextEffect::Raised);
    }
    Label1->move(130, 364);
    Label2->move(462, 366);

    // Edit1 and Edit2 start with set index 0 until the settings write another one through
    // setBlockSetIndex.
    Edit1 = hiddenEdit(area, "0");
    Edit2 = hiddenEdit(area, "0");
    Edit3 = hiddenEdit(area, "a");
    Edit4 = hiddenEdit(area, "a");
}

void TForm5::setBlockSetIndex(const QString& index)
{
    // The index is not copied at a start: each picture lookup reads these fields again, so a new
    // text takes effect with the next lookup.
    Edit1->setText(index);
    Edit2->setText(index);
}

bool TForm5::gameInProgress() const
{
    // The menu state doubles as the record of a running game. setRunningMenu disables this item
    // for the whole game, and a pause does not enable it.
    return !type1->menuAction()->isEnabled();
}

// ---- errors that wait for the end of the handler ----

void TForm5::remember(std::exception_ptr error)
{
    // Only the first error of a handler is kept; later ones are dropped, as they often follow from
    // it.
    if (!m_pendingError)
        m_pendingError = error;
}

void TForm5::rethrowRemembered()
{
    // The store is emptied before the throw, so the same error cannot come up again in the next
    // handler.
    if (std::exception_ptr error = std::exchange(m_pendingError, nullptr))
        std::rethrow_exception(error);
}

// ---- life of the window ----

void TForm5::FormCreate()
{
    m_game.player(PlayerId::One).playfield.reset();
    m_game.player(PlayerId::Two).playfield.reset();
    // The clock's tick count is the seed, so runs begun at different moments get different seeds.
    m_random.reseed(std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count()));
    JoyControl1->setScanPeriod(10);
    JoyControl1->setMoveThreshHold(1000);
    JoyControl1->setJoysticks(TJoysticks::joyJoystick1 | TJoysticks::joyJoystick2);
    JoyControl1->Loaded();
}

void TForm5::FormShow()
{
    m_pendingError = nullptr;
    try {
        // A failed reload must not keep the window from being set up, so its error waits until the
        // end of this method.
        m_shell.reloadSettings();
    } catch (...) {
        remember(std::current_exception());
    }
    // Read after the reload, since the path comes from the settings that the reload has just
    // refreshed.
    m_installPath = m_shell.installPath();

    bool on = false;
    try {
        Registry registry;
        registry.setRootKey(RootKey::LocalMachine);
        if (registry.openKeyReadOnly(names::kSettingsKey)) {
            const std::string value = registry.readString(names::kJoystick);
            // Exactly these two spellings count as on; "ON" or an empty value leaves the joysticks
            // off.
            on = value == "on" || value == "On";
        }
    } catch (const Exception&) {
        // An unreadable value counts as Off, like a missing one.
    }
    // Going through the click handlers keeps the menu ticks and the poll timer in step with the
    // stored choice.
    if (on)
        On1Click();
    else
        Off1Click();
    // Without the focus the arrow keys and letters would not reach keyPressEvent.
    setFocus();
    rethrowRemembered();
}

void TForm5::FormClose(CloseAction& action)
{
    // The close box has no effect here. Leaving goes through the Exit item, which also stops the
    // timers and saves the joystick choice.
    action = CloseAction::None;
}

// ---- starts, stop, pause ----

void TForm5::setRunningMenu(bool running)
{
    // The joystick menu is not in this list, so it stays usable during a game.
    for (QAction* action : {Start1, Options1, exit1, type1->menuAction(), N2Players1, HighScores1})
        action->setEnabled(!running);
    Stop1->setEnabled(running);
    Pause1->setEnabled(running);
    // Pause1Click tells pausing from resuming by this caption. If a paused game is stopped and the
    // caption stayed "Continue", the first press in the next game would resume instead of pause.
    if (!running)
        Pause1->setText(QStringLiteral("Pause"));
}

void TForm5::Start1Click()
{
    startGame(false);
}

void TForm5::N2Players1Click()
{
    startGame(true);
}

void TForm5::startGame(bool twoPlayers)
{
    m_pendingError = nullptr;
    // Emptying the two records of reported failures lets each missing picture and a failing sound
    // be told once more in the new game.
    m_reportedPictures.clear();
    m_soundReported = false;

    // The value stays empty for a normal game, and also when no handicap dialog has been set.
    std::optional<Handicap> handicap;
    if (Handicap1->isChecked() && m_handicap)
        handicap = handicapFromFields(m_handicap->Edit1->text().toStdString(), m_handicap->Edit2->text().toStdString());
    if (twoPlayers)
        m_game.startTwoPlayers(handicap);
    else
        m_game.startOnePlayer(handicap);

    // Pictures are read now, so that no step has to wait on a file.
    m_pictures.clear();
    // Failed reads are only stored at this point; they are reported when the picture is first
    // needed, in picture().
    m_pictures.preload(m_installPath, Edit1->text());
    // With the same index in both fields, this finds every picture already stored and reads no
    // file.
    if (twoPlayers)
        m_pictures.preload(m_installPath, Edit2->text());

    // Both sides are written even for one player, so the second player's numbers from an earlier
    // game do not stay on screen.
    writeCounters(true);
    setRunningMenu(true);
    // A player that cannot be opened is reported once the start is complete: the game starts
    // all the same, without that music or sound.
    try {
        if (m_shell.musicOn())
            m_shell.playGameMusic();
    } catch (...) {
        remember(std::current_exception());
    }
    try {
        if (m_shell.soundOn())
            m_shell.openEffectPlayer();
    } catch (...) {
        remember(std::current_exception());
    }

    Label1->setText(QString());
    Label1->move(kRestPlace[0]);
    if (twoPlayers) {
        Label2->setText(QString());
        Label2->move(kRestPlace[1]);
    }
    Timer1->setEnabled(true);
    Timer2->setEnabled(true);
    // The interval is asked from the game, so this has to come after the game has been started
    // above.
    Timer1->setInterval(m_game.interval());

    showPlayerStart(PlayerId::One);
    if (twoPlayers)
        showPlayerStart(PlayerId::Two);
    // By now the timers, menu and pieces are all in place, so an error thrown here reports a
    // problem but does not stop the game.
    rethrowRemembered();
}

void TForm5::showPlayerStart(PlayerId who)
{
    // The flag must be set before the refresh below, which otherwise would draw only the cells
    // around the new piece and leave the rest of the cleared well empty.
    m_redrawAll[index(who)] = true;
    ClearPlayfield(who);
    showNewPiece(who);
    RefreshWell(who);
}

void TForm5::stopGame()
{
    m_game.stop();
    Timer1->setEnabled(false);
    Timer2->setEnabled(false);
    setRunningMenu(false);
    // Stopping the music comes last because the call may throw; the timers and the menu are then
    // already back in their idle state.
    m_shell.stopMusic();
}

void TForm5::Stop1Click()
{
    stopGame();
}

void TForm5::Pause1Click()
{
    const bool twoPlayers = m_game.TwoPlayers();
    // The caption is the pause state: "Pause" means the game is running, and other text means it
    // is paused.
    if (Pause1->text() == QLatin1String("Pause")) {
        Timer1->setEnabled(false);
        // The refresh has to stop too, or it would draw the board again over the wells cleared
        // below.
        Timer2->setEnabled(false);
        Pause1->setText(QStringLiteral("Continue"));
        ClearPlayfield(PlayerId::One);
        if (twoPlayers) {
            ClearPlayfield(PlayerId::Two);
            showMessage(Label2, kPaused, PlayerId::Two);
        }
        showMessage(Label1, kPaused, PlayerId::One);
        return;
    }
    // Pausing emptied the wells, and an ordinary refresh covers only the cells around the piece,
    // so both wells need a whole redraw.
    m_redrawAll = {true, true};
    Timer1->setEnabled(true);
    Timer2->setEnabled(true);
    Pause1->setText(QStringLiteral("Pause"));
    // Both labels are reset even with one player; the second is then merely emptied and put where
    // it rests.
    restLabels(true);
}

void TForm5::Options1Click()
{
    Hide();
    m_shell.showOptions();
}

void TForm5::exit1Click()
{
    Timer1->setEnabled(false);
    Timer2->setEnabled(false);
    Hide();
    // The screen change is done before the registry is touched, so a failed write cannot keep the
    // player from the main menu.
    m_shell.showMainMenu();
    Registry registry;
    registry.setRootKey(RootKey::LocalMachine);
    registry.openKey(names::kSettingsKey, false);
    // With the key missing no key is open, and the write says which value failed.
    registry.writeString(names::kJoystick, On1->isChecked() ? "on" : "off");
}

void TForm5::Normal1Click()
{
    // A click toggles a checkable item before this runs. Setting both ticks explicitly keeps an
    // entry ticked when it is chosen a second time.
    Normal1->setChecked(true);
    Handicap1->setChecked(false);
}

void TForm5::Handicap1Click()
{
    // The ticks are set before the dialog opens, so the next start reads its fields.
    Normal1->setChecked(false);
    Handicap1->setChecked(true);
    Hide();
    if (m_handicap)
        m_handicap->Show();
}

// ---- the high-score table ----

void TForm5::HighScores1Click()
{
    // Opened from the menu there is no new entry, and -1 stands for no highlighted row.
    showHighScores(-1);
}

void TForm5::showHighScores(int highlight)
{
    // The table is loaded on each call, so it includes an entry that recordScore has just saved.
    m_scores->setTable(highscores::load(), highlight);
    m_scores->show();
    m_scores->raise();
    m_scores->activateWindow();
}

void TForm5::recordScore()
{
    const Player& player = m_game.player(PlayerId::One);
    std::vector<highscores::Entry> table = highscores::load();
    // A score that earns no place ends here, before the player is asked for a name.
    if (!highscores::qualifies(table, player.score))
        return;
    const std::optional<QString> name = m_askName(player.score, QString::fromStdString(highscores::lastName()));
    if (!name)
        return;
    const highscores::Entry entry{name->toStdString(), player.score, player.level, int(player.lines),
                                  QDate::currentDate().toString(Qt::ISODate).toStdString()};
    // The insertion changes the local table and returns the row of the new entry, which is
    // highlighted once the table has been saved.
    const int rank = highscores::insert(table, entry);
    highscores::setLastName(entry.name);
    highscores::save(table);
    showHighScores(rank);
}

// ---- the step ----

void TForm5::Timer1Timer()
{
    m_pendingError = nullptr;
    // The rules advance here in one call. Everything below only shows the result, so an error
    // while drawing or playing sound cannot undo the step.
    const StepResult result = m_game.step();
    const bool twoPlayers = m_game.TwoPlayers();

    if (result.gameOver) {
        // Without a winner only the first label gets a text; with one, the two labels always get
        // opposite messages.
        if (!result.winner) {
            showMessage(Label1, kGameOver, PlayerId::One);
        } else {
            const bool oneWins = *result.winner == PlayerId::One;
            showMessage(Label1, oneWins ? kYouWin : kGameOver, PlayerId::One);
            showMessage(Label2, oneWins ? kGameOver : kYouWin, PlayerId::Two);
        }
        // This ends the game on the window's side like stopGame, except that the music is stopped
        // further down, after the last board has been drawn.
        Timer1->setEnabled(false);
        Timer2->setEnabled(false);
        setRunningMenu(false);
        // Asked once this step has ended, so the last board is on screen behind the dialog.
        if (!twoPlayers && m_askName)
            QTimer::singleShot(0, this, handler(this, &TForm5::recordScore));
    }

    // Counters first: nothing the window does afterwards can lose them.
    writeCounters(twoPlayers);

    for (PlayerId who : {PlayerId::One, PlayerId::Two}) {
        if (who == PlayerId::Two && !twoPlayers)
            break;
        const PlayerStep& s = result.players[index(who)];
        // A landed piece is now part of the field at its old place, mostly far from the new piece
        // at the top, so a whole redraw is needed.
        if (s.landed) {
            m_redrawAll[index(who)] = true;
            showNewPiece(who);
        }
        // Added or removed rows shift the others, so the well is emptied and then drawn again from
        // the field.
        if (s.rubbleRows > 0 || s.rowsRemoved > 0) {
            m_redrawAll[index(who)] = true;
            ClearPlayfield(who);
        }
        // The wells are brought up to date at once, so a landing or removed rows never leave
        // a well blank for a moment, and the last board of a game shows whole.
        RefreshWell(who);
    }
    // After a game over the timer is off and keeps its interval. During play it is changed only
    // when the step asks for another one.
    if (Timer1->enabled() && Timer1->interval() != result.interval)
        Timer1->setInterval(result.interval);

    if (result.gameOver) {
        try {
            // A media player that fails here must not hide the result of the game, so the error
            // waits like the others.
            m_shell.stopMusic();
        } catch (...) {
            remember(std::current_exception());
        }
    }
    if (result.rowClearSound && m_shell.soundOn()) {
        try {
            m_shell.playRowClear();
        } catch (...) {
            // A player that fails once fails every time: tell it once a game.
            if (!m_soundReported) {
                m_soundReported = true;
                remember(std::current_exception());
            }
        }
    }
    rethrowRemembered();
}

void TForm5::writeCounters(bool bothPlayers)
{
    auto write = [](QLabel* label, std::int64_t value) { label->setText(QString::number(value)); };
    const Player& p1 = m_game.player(PlayerId::One);
    const Player& p2 = m_game.player(PlayerId::Two);
    // With false the second player's labels keep their text, which startGame has already reset.
    if (bothPlayers) {
        write(score2, p2.score);
        write(Lines2, p2.lines);
        write(level2, p2.level);
    }
    write(score1, p1.score);
    write(Lines1, p1.lines);
    write(level1, p1.level);
}

// ---- pictures and the refresh ----

QPixmap TForm5::picture(PlayerId who, char letter, int rotation)
{
    const QString setIndex = who == PlayerId::One ? Edit1->text() : Edit2->text();
    QString error;
    QPixmap image = m_pictures.picture(m_installPath, setIndex, letter, rotation, &error);
    if (!error.isEmpty()) {
        // Reported once a game; the piece is then drawn as nothing and the game goes on.
        const QString path = QString::fromStdString(blockPicturePath(m_installPath, setIndex, letter, rotation));
        // The path contains the set, letter and rotation, so two players with the same set share
        // one report, while another rotation of the same piece counts separately.
        if (std::find(m_reportedPictures.begin(), m_reportedPictures.end(), path) == m_reportedPictures.end()) {
            m_reportedPictures.push_back(path);
            remember(std::make_exception_ptr(Exception(error.toStdString())));
        }
    }
    return image;
}

void TForm5::showNewPiece(PlayerId who)
{
    // The fields run opposite to the player numbers: Edit4 holds player one's letter and Edit3
    // player two's. The letter must be written before showPiecePicture, which reads it from there.
    const PieceState& piece = m_game.player(who).piece;
    (who == PlayerId::One ? Edit4 : Edit3)->setText(QString(QChar::fromLatin1(piece.letter)));
    showPiecePicture(who);
    well(who).placePiece(piece.x, piece.y);
    showPreview(who);
}

void TForm5::showPiecePicture(PlayerId who)
{
    const PieceState& piece = m_game.player(who).piece;
    const QString letter = (who == PlayerId::One ? Edit4 : Edit3)->text();
    // The piece's own letter is the fallback while the field is empty, since at(0) needs at least
    // one character.
    const char l = letter.isEmpty() ? piece.letter : letter.at(0).toLatin1();
    well(who).setPiecePicture(picture(who, l, piece.rotation));
}

// The preview shows the next letter in rotation 1, whatever the rotation of the falling piece.
void TForm5::showPreview(PlayerId who)
{
    (who == PlayerId::One ? Image3 : Image5)->setPicture(picture(who, m_game.player(who).piece.nextLetter, 1));
}

void TForm5::ClearPlayfield(PlayerId who)
{
    well(who).clear();
}

void TForm5::RefreshWell(PlayerId who)
{
    const PieceState& piece = m_game.player(who).piece;
    // Returning here leaves the redraw flag set, so a whole redraw that was asked for waits until
    // a piece is present.
    if (!piece.present)
        return;
    PlayfieldView& view = well(who);
    // Moves made by keys since the last refresh become visible here, because the position is read
    // from the game each time.
    view.placePiece(piece.x, piece.y);
    const Playfield& field = m_game.player(who).playfield;
    // Without the flag only the piece's surroundings are drawn: a piece at 4, 7 gives the bounds
    // 4, 7 to 8, 11. This keeps the frequent refresh cheap.
    if (m_redrawAll[index(who)])
        view.showCells(field, 1, 1, 10, 20);
    else
        view.showCells(field, piece.x, piece.y, piece.x + 4, piece.y + 4);
    m_redrawAll[index(who)] = false;
}

void TForm5::Timer2Timer()
{
    RefreshWell(PlayerId::One);
    if (m_game.TwoPlayers())
        RefreshWell(PlayerId::Two);
}

void TForm5::showMessage(RotateLabel* label, const char* text, PlayerId over)
{
    label->setText(QString::fromLatin1(text));
    label->move(kMessagePlace[index(over)]);
    // The label shares its place with the well, so it must lie on top to be seen.
    label->raise();
}

void TForm5::restLabels(bool both)
{
    Label1->setText(QString());
    Label1->move(kRestPlace[0]);
    if (both) {
        Label2->setText(QString());
        Label2->move(kRestPlace[1]);
    }
}

// ---- keys and joysticks ----

void TForm5::key(PlayerId who, KeyAction action)
{
    // An action the game refuses changes nothing, so there is nothing to show.
    if (!m_game.act(who, action) || action != KeyAction::Turn)
        return;
    // A turn shows at once, even while the timers are off; moves wait for the refresh.
    m_pendingError = nullptr;
    // The picture depends on the rotation, and the refresh only moves the piece; without this call
    // the old picture would stay until the next landing.
    showPiecePicture(who);
    rethrowRemembered();
}

void TForm5::FormKeyDown(int keyCode)
{
    // The joystick handlers call this too, with the same codes, so player one's stick and arrow
    // keys take one path.
    switch (keyCode) {
    case kVkUp: key(PlayerId::One, KeyAction::Turn); break;
    case kVkRight: key(PlayerId::One, KeyAction::Right); break;
    case kVkLeft: key(PlayerId::One, KeyAction::Left); break;
    case kVkDown: key(PlayerId::One, KeyAction::Down); break;
    default: break;
    }
}

void TForm5::FormKeyPress(QChar character)
{
    // Matching goes by the typed character, so an upper-case S does nothing, and the keys follow
    // the letters of the keyboard layout.
    switch (character.unicode()) {
    case 's': key(PlayerId::Two, KeyAction::Turn); break;
    case 'd': key(PlayerId::Two, KeyAction::Right); break;
    case 'a': key(PlayerId::Two, KeyAction::Left); break;
    case 'x': key(PlayerId::Two, KeyAction::Down); break;
    default: break;
    }
}

void TForm5::keyPressEvent(QKeyEvent* event)
{
    // Zero means that the key is none of the four arrows. Repeats of a held key arrive as further
    // presses and are not filtered out, so holding an arrow repeats its action.
    int code = 0;
    switch (event->key()) {
    case Qt::Key_Left: code = kVkLeft; break;
    case Qt::Key_Up: code = kVkUp; break;
    case Qt::Key_Right: code = kVkRight; break;
    case Qt::Key_Down: code = kVkDown; break;
    default: break;
    }
    // The code and the character are guarded separately, so an error in the first does not keep
    // the second from being handled.
    if (code)
        guard([&] { FormKeyDown(code); });
    const QString text = event->text();
    if (!text.isEmpty())
        guard([&] { FormKeyPress(text.at(0)); });
}

void TForm5::On1Click()
{
    On1->setChecked(true);
    Off1->setChecked(false);
    // The timer runs whenever the joysticks are on, even between games.
    joy->setEnabled(true);
}

void TForm5::Off1Click()
{
    Off1->setChecked(true);
    On1->setChecked(false);
    // This stops only the direction poll; the button handlers are called by the joystick control
    // and do not depend on this timer.
    joy->setEnabled(false);
}

void TForm5::joyTimer()
{
    auto zoneKey = [](JoyZone zone, int right, int down, int left) {
        switch (zone) {
        case JoyZone::Right: return right;
        case JoyZone::Down: return down;
        case JoyZone::Left: return left;
        // Any other zone, such as a centred stick, gives 0, which the tests below take as no move.
        // Turning is not among the zones, as it belongs to the button.
        default: return 0;
        }
    };
    if (int code = zoneKey(JoyControl1->state(1).zone, kVkRight, kVkDown, kVkLeft))
        FormKeyDown(code);
    if (m_game.TwoPlayers())
        if (int character = zoneKey(JoyControl1->state(2).zone, 'd', 'x', 'a'))
            FormKeyPress(QChar(character));
}

void TForm5::JoyControl1JoyStick1Change()
{
    // The turn hangs on a change event and not on the poll, so the poll does not repeat it while
    // the button stays down.
    if (JoyControl1->state(1).held(1))
        FormKeyDown(kVkUp);
}

void TForm5::JoyControl1JoyStick2Change()
{
    // Player two's button takes the path of a typed 's', so both inputs obey the same rules.
    if (JoyControl1->state(2).held(1))
        FormKeyPress(QLatin1Char('s'));
}

}  // namespace brikx::engine
