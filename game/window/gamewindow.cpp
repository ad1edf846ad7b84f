/*
 * Builds the game window and draws what the controller tells it to. Clicks and keys go to
 * GameController, whose session listener calls back into the show methods here; menu marks,
 * enabling and captions take a second path, from changes in GameModel through the subscription
 * made in the constructor. The show methods read boards, pieces and counters from the controller's
 * game at the moment of the call and keep no copy. What they share is one redraw flag per well:
 * landings, changed rows, starts and continuing set it, and refreshWell uses it up, so a refresh
 * has to follow them before the board is drawn.
 */
#include "game/window/gamewindow.h"

#include "game/store/gamemodel.h"
#include "assets/artwork.h"
#include "game/window/highscoreswindow.h"
#include "game/window/menuitem.h"
#include "game/window/playfieldview.h"
#include "game/window/gameservices.h"
#include "game/window/feelitems.h"
#include "game/window/handicapdialog.h"
#include "game/window/keyboardinput.h"
#include "game/window/namelabel.h"
#include "game/window/networkitems.h"
#include "game/window/opponentitems.h"
#include "game/window/playerinput.h"
#include "game/window/replayitems.h"
#include "platform/exception.h"
#include "toolkit/application.h"
#include "toolkit/colors.h"
#include "toolkit/fonts.h"
#include "toolkit/image.h"
#include "toolkit/rotatelabel.h"
#include "toolkit/timer.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>


namespace brikx::engine {

namespace {

// Where a player's well lies on the window.
constexpr QPoint kWellOrigin[2] = {{102, 90}, {429, 90}};
// The message labels: shown over the well, at rest below it.
constexpr QPoint kMessagePlace[2] = {{102, 200}, {429, 200}};
// restMessages moves the labels here whenever a game starts or continues; makeControls gives them
// first positions of its own.
constexpr QPoint kRestPlace[2] = {{130, 365}, {460, 365}};

// The leading blanks are part of the layout: showMessage puts the label at the well's left edge,
// and the blanks push the words towards the middle.
const char* const kGameOver = "   GAME OVER!";
const char* const kYouWin = "     YOU WIN!";
const char* const kPaused = "      PAUSED";

// Right-aligned, so a growing number extends to the left and its last digit stays put. The filled
// white background hides the game picture behind the digits. The parent owns the label.
QLabel* counterLabel(QWidget* parent, int left, int top, int width, int height)
{
    auto* label = new QLabel(parent);
    label->setGeometry(left, top, width, height);
    label->setFont(fonts::pixelFont("Small Fonts", 9));
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, colors::kWhite);
    pal.setColor(QPalette::WindowText, colors::kBlack);
    label->setPalette(pal);
    label->setContentsMargins(0, 0, 0, 0);
    label->setIndent(0);
    return label;
}

}  // namespace

// The order matters. The controller receives this window as its view while the window is still
// being built, and its constructor only stores the reference. makeMenu needs the controller for
// the Extras items; FeelItems needs the menu, the scene and the keyboard; ReplayItems needs the
// high-score window that makeMenu creates.
GameWindow::GameWindow(GameModel& model, GameServices& services) : m_model(model), m_services(services)
{
    setWindowTitle(QStringLiteral("BRIKX"));
    setBorderStyle(BorderStyle::Single);
    setPosition(Position::ScreenCenter);
    setFocusPolicy(Qt::StrongFocus);
    m_controller = new GameController(model, services, *this, this);
    m_joysticks = new JoystickInput(m_person, m_controller->game(), this);
    makeMenu();
    setClientSize(kClientWidth, kClientHeight);
    setColor(colors::kWhite);
    makeControls();
    m_keyboard = new KeyboardInput(m_person, m_model.feel(), this);
    m_feel = new FeelItems(*this, *scene, *onePlayerItem, *m_controller, m_model, *extrasMenu, *m_keyboard);
    m_joysticks->setChoices(&m_model.feel());
    m_replays = new ReplayItems(*m_controller, m_model, *extrasMenu, *m_scores, this);
    m_replays->attachNetwork(m_network->match());

    // Subscribed only now because showSession uses the replay items, the caption and the computer
    // label, which must all exist before the first change arrives.
    m_model.subscribe(this, [this](GameModel::Change change) {
        if (change == GameModel::Change::Session)
            showSession();
        else if (change == GameModel::Change::Joysticks)
            showJoysticks();
    });
    // Called once by hand, so that the menu agrees with the model before anything in it changes.
    showSession();
    showJoysticks();
}

// The callback holds a pointer to this window, so it has to be gone before the window is.
GameWindow::~GameWindow() { m_model.unsubscribe(this); }

void GameWindow::makeMenu()
{
    auto* bar = new QMenuBar;
    onePlayerItem = hintedItem(*bar, "1 Player", "Start 1 PLAYER game (F2)");
    twoPlayersItem = hintedItem(*bar, "2 Players", "Start 2 PLAYERS game");
    joysticksMenu = bar->addMenu(QStringLiteral("Joystick(s)"));
    joysticksMenu->menuAction()->setStatusTip(QStringLiteral("Enable/Disable Joystick(s)"));
    joysticksMenu->menuAction()->setToolTip(QStringLiteral("Enable/Disable Joystick(s)"));
    joysticksOnItem = joysticksMenu->addAction(QStringLiteral("On"));
    joysticksOffItem = joysticksMenu->addAction(QStringLiteral("Off"));
    gameTypeMenu = bar->addMenu(QStringLiteral("Game Type"));
    gameTypeMenu->menuAction()->setStatusTip(QStringLiteral("Choose game type"));
    gameTypeMenu->menuAction()->setToolTip(QStringLiteral("Choose game type"));
    normalItem = gameTypeMenu->addAction(QStringLiteral("Normal"));
    gameTypeMenu->addSeparator();
    handicapItem = gameTypeMenu->addAction(QStringLiteral("Handicap"));
    pauseItem = hintedItem(*bar, "Pause", "Pause game (Ctrl+P)");
    // Qt does not fire the shortcut of a disabled action, so Ctrl+P does nothing while showSession
    // has the item disabled between games.
    pauseItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    pauseItem->setShortcutContext(Qt::WindowShortcut);
    optionsItem = hintedItem(*bar, "Options", "Go to Options");
    stopItem = hintedItem(*bar, "Stop", "Stop game");
    exitItem = hintedItem(*bar, "Exit", "Exit to main screen");
    highScoresItem = hintedItem(*bar, "High Scores", "Show the ten best games");
    // No action group ties these pairs together: showSession and showJoysticks set the marks from
    // the model.
    for (QAction* checkable : {joysticksOnItem, joysticksOffItem, normalItem, handicapItem})
        checkable->setCheckable(true);
    // Comes after the other items, which puts Extras last on the bar, and before the constructor
    // hands extrasMenu to FeelItems and ReplayItems.
    makeExtras(bar);
    setMenuBar(bar);

    connect(onePlayerItem, &QAction::triggered, this, handler(this, &GameWindow::onePlayerClick));
    connect(twoPlayersItem, &QAction::triggered, this, handler(this, &GameWindow::twoPlayersClick));
    connect(joysticksOnItem, &QAction::triggered, this, handler(this, &GameWindow::joysticksOnClick));
    connect(joysticksOffItem, &QAction::triggered, this, handler(this, &GameWindow::joysticksOffClick));
    connect(normalItem, &QAction::triggered, this, handler(this, &GameWindow::normalClick));
    connect(handicapItem, &QAction::triggered, this, handler(this, &GameWindow::handicapClick));
    connect(pauseItem, &QAction::triggered, this, handler(this, &GameWindow::pauseClick));
    connect(optionsItem, &QAction::triggered, this, handler(this, &GameWindow::optionsClick));
    connect(stopItem, &QAction::triggered, this, handler(this, &GameWindow::stopClick));
    connect(exitItem, &QAction::triggered, this, handler(this, &GameWindow::exitClick));
    connect(highScoresItem, &QAction::triggered, this, handler(this, &GameWindow::highScoresClick));
    // Must exist before ReplayItems is made, which takes it by reference. It asks the model
    // through hasReplay whether an entry has a replay kept with it.
    m_scores = new HighScoresWindow(this);
    m_scores->hasReplay = [this](const highscores::Entry& entry) { return m_model.hasScoreReplay(entry); };
}

void GameWindow::makeExtras(QMenuBar* bar)
{
    extrasMenu = bar->addMenu(QStringLiteral("Extras"));
    extrasMenu->menuAction()->setStatusTip(QStringLiteral("More ways to play (F1: help on them)"));
    extrasMenu->menuAction()->setToolTip(QStringLiteral("More ways to play (F1: help on them)"));
    m_opponent = new OpponentItems(*m_controller, m_model, *extrasMenu, this);
    extrasMenu->addSeparator();
    m_network = new NetworkItems(*m_controller, m_model, *extrasMenu, this);
}

// Qt stacks sibling widgets in the order they are made, so the background comes first and the
// wells, counters and labels lie above it. Making it later would cover them.
void GameWindow::makeControls()
{
    scene = new QWidget(client());
    scene->setGeometry(0, 0, kClientWidth, kClientHeight);
    QWidget* area = scene;
    background = new Image(area);
    background->setGeometry(0, 0, kClientWidth, kClientHeight);
    background->setStretch(true);
    background->setPicture(QPixmap::fromImage(artwork::image(artwork::kGameBackground)));

    m_square = artwork::image(artwork::kGameSquare);
    for (int i = 0; i < 2; ++i) {
        m_panels[i].well = new PlayfieldView(area);
        m_panels[i].well->move(kWellOrigin[i]);
        m_panels[i].well->setSquare(m_square);
    }

    Panel& one = m_panels[0];
    Panel& two = m_panels[1];
    one.nextPiecePicture = new Image(area);
    one.nextPiecePicture->setGeometry(136, 351, 41, 42);
    two.nextPiecePicture = new Image(area);
    two.nextPiecePicture->setGeometry(466, 351, 41, 42);

    one.scoreLabel = counterLabel(area, 228, 110, 45, 11);
    one.levelLabel = counterLabel(area, 227, 160, 46, 11);
    one.linesLabel = counterLabel(area, 227, 209, 46, 11);
    two.scoreLabel = counterLabel(area, 367, 110, 44, 9);
    two.levelLabel = counterLabel(area, 366, 160, 45, 11);
    two.linesLabel = counterLabel(area, 365, 209, 44, 11);

    for (Panel& panel : m_panels) {
        panel.nextPiecePicture->setCenter(true);
        panel.messageLabel = new RotateLabel(area);
        panel.messageLabel->setFont(fonts::pixelFont("MS Sans Serif", 13, fonts::Bold));
        panel.messageLabel->setTextColor(colors::kBlack);
        panel.messageLabel->setEffect(TextEffect::Raised);
    }
    one.messageLabel->move(130, 364);
    two.messageLabel->move(462, 366);

    replayCaption = new RotateLabel(area);
    replayCaption->setFont(fonts::pixelFont("MS Sans Serif", 13, fonts::Bold));
    replayCaption->setTextColor(colors::kBlack);
    replayCaption->setEffect(TextEffect::Raised);
    replayCaption->hide();

    // Where the picture says "Player 2", right of the second well.
    computerLabel = new NameLabel(artwork::image(artwork::kGameBackground).scaled(kClientWidth, kClientHeight), area);
    computerLabel->setGeometry(552, 92, 86, 232);
    computerLabel->hide();
}

// Derives each item's state afresh from the model, so it may be called at any time and any number
// of times. No click handler has to enable or disable items itself.
void GameWindow::showSession()
{
    const Session& session = m_model.session();
    const bool inProgress = session.inProgress();
    // With a game under way these are off, so a second start, or leaving for another screen, has
    // to wait for the end or for Stop. The Joystick(s) menu is not in the list and stays usable
    // during play.
    for (QAction* action : {onePlayerItem, optionsItem, exitItem, gameTypeMenu->menuAction(), twoPlayersItem, highScoresItem})
        action->setEnabled(!inProgress);
    stopItem->setEnabled(inProgress);
    pauseItem->setEnabled(inProgress);
    pauseItem->setText(session.state == SessionState::Paused ? QStringLiteral("Continue") : QStringLiteral("Pause"));
    normalItem->setChecked(session.type == GameType::Normal);
    handicapItem->setChecked(session.type == GameType::Handicap);

    // The mode alone is not enough: at the end of a game the controller sets the state to Idle but
    // leaves the mode, and the caption would stay on.
    const bool replaying = session.mode == PlayMode::Replay && inProgress;
    if (replaying) {
        replayCaption->setText(QStringLiteral("REPLAY AT %1x  -  ANY KEY STOPS IT").arg(m_replays->speed()));
        // Centred by the caption's own width, which is why the text is set before the width is
        // read.
        replayCaption->move((kClientWidth - replayCaption->width()) / 2, 52);
        replayCaption->raise();
    }
    replayCaption->setVisible(replaying);
    // Shown from the match's start until the next game starts, over the match's last board too.
    computerLabel->setVisible(m_computerTwo);
}

// Polling follows the setting, so switching joysticks off also ends the reading of them.
void GameWindow::showJoysticks()
{
    const bool on = m_model.joysticksOn();
    joysticksOnItem->setChecked(on);
    joysticksOffItem->setChecked(!on);
    m_joysticks->setPolling(on);
}

// ---- life of the window ----

void GameWindow::FormCreate()
{
    m_controller->create();
    m_joysticks->load();
}

void GameWindow::FormShow()
{
    // Only the reload is wrapped in attempt: when it fails, the error is kept for later and the
    // choices, the feel and the replay items still load. Focus is taken at the end because Qt
    // sends key events to the focused widget.
    m_controller->errors().scope([&] {
        m_controller->errors().attempt([&] { m_services.reloadSettings(); });
        m_model.loadChoices();
        m_feel->load();
        m_replays->load();
        setFocus();
    });
}

void GameWindow::FormClose(CloseAction& action)
{
    // The close request itself closes nothing; the window is left through the Exit, Options and
    // Handicap handlers, which hide it.
    action = CloseAction::None;
}

// ---- the menu ----

void GameWindow::onePlayerClick() { m_controller->start(false); }
// Both start items leave the mode at its default, People, which is also the mode a one-player game
// needs to enter the high scores.
void GameWindow::twoPlayersClick() { m_controller->start(true); }
void GameWindow::pauseClick() { m_controller->togglePause(); }
void GameWindow::stopClick() { m_controller->stop(); }

void GameWindow::optionsClick()
{
    Hide();
    m_services.showOptions();
}

void GameWindow::exitClick()
{
    // The step timer is put to rest before the window hides. keepJoysticks comes last, so an error
    // in it arises only after the main menu has been asked for.
    m_controller->rest();
    Hide();
    m_services.showMainMenu();
    m_model.keepJoysticks();
}

// These setters touch only the model; the marks in the menu and the polling follow through the
// subscription.
void GameWindow::joysticksOnClick() { m_model.setJoysticksOn(true); }
void GameWindow::joysticksOffClick() { m_model.setJoysticksOn(false); }
void GameWindow::normalClick() { m_model.setGameType(GameType::Normal); }

void GameWindow::handicapClick()
{
    // The type changes with the click, not with the dialog's answer. GameController::start then
    // takes the level and lines from the session.
    m_model.setGameType(GameType::Handicap);
    Hide();
    if (m_handicap)
        m_handicap->Show();
}

// No row is marked here; after a ranked game the controller calls the same method with the new
// entry's row.
void GameWindow::highScoresClick() { showHighScores(-1); }

void GameWindow::showHighScores(int highlight)
{
    // The table is handed over anew each time, so a window left open shows the latest scores.
    // Raising and activating bring it forward if it was already open behind this one.
    m_scores->setTable(m_model.highScores(), highlight);
    m_scores->show();
    m_scores->raise();
    m_scores->activateWindow();
}

// ---- what the controller shows ----

void GameWindow::prepareStart(bool twoPlayers, PlayMode mode, bool computerTwo)
{
    // Pictures are read now, so that no step has to wait on a file.
    const QString installPath = QString::fromStdString(m_model.installPath());
    // Emptied at each start, so pictures of a block set no longer chosen do not pile up from game
    // to game.
    m_pictures.clear();
    m_pictures.preload(installPath, QString::number(m_model.playerBlockSet(0)));
    if (twoPlayers)
        m_pictures.preload(installPath, QString::number(m_model.playerBlockSet(1)));
    // Both columns are written even for one player, so the second does not keep the numbers of an
    // earlier match.
    showCounters(true);
    // The computer playing alone leaves no other well on screen: the last match's board and
    // "YOU WIN!" would read as part of this game. A person's one-player start keeps them.
    const bool clearOther = mode == PlayMode::Watching;
    // For example, after a match won by player 2, a person's one-player start passes false: only
    // the first label is emptied, and "YOU WIN!" stays over the second well.
    restMessages(twoPlayers || clearOther);
    if (clearOther) {
        well(PlayerId::Two).clear();
        panel(PlayerId::Two).nextPiecePicture->setPicture(QPixmap());
    }
    // Only remembered here. The controller sets the play mode and session state after this call,
    // and showSession then reads the flag to show or hide the label.
    m_computerTwo = computerTwo;
    if (computerTwo) {
        // A replay does not keep the strength it was played at: it names the computer only.
        QString strength;
        if (mode == PlayMode::AgainstComputer)
            strength = QString::fromLatin1(strengthName(m_model.opponentStrength()));
        // A replay leaves the string empty, and an empty QString has no character 0 to change.
        if (!strength.isEmpty())
            strength[0] = strength[0].toUpper();
        computerLabel->setText(QStringLiteral("Computer"), strength);
    }
}

void GameWindow::showPlayerStart(PlayerId who)
{
    // Set before refreshWell, which reads and resets it; without it only the cells around the
    // piece would be drawn on the cleared well.
    m_redrawAll[index(who)] = true;
    well(who).clear();
    showNewPiece(who);
    refreshWell(who);
}

void GameWindow::showCounters(bool bothPlayers)
{
    auto write = [](QLabel* label, std::int64_t value) { label->setText(QString::number(value)); };
    const Game& g = m_controller->game();
    if (bothPlayers) {
        const Player& p2 = g.player(PlayerId::Two);
        write(m_panels[1].scoreLabel, p2.score);
        write(m_panels[1].linesLabel, p2.lines);
        write(m_panels[1].levelLabel, p2.level);
    }
    const Player& p1 = g.player(PlayerId::One);
    write(m_panels[0].scoreLabel, p1.score);
    write(m_panels[0].linesLabel, p1.lines);
    write(m_panels[0].levelLabel, p1.level);
}

void GameWindow::showPaused(bool twoPlayers)
{
    // Only the drawing is cleared. The playfields in the game keep their cells, from which
    // showContinued draws the wells again.
    well(PlayerId::One).clear();
    if (twoPlayers) {
        well(PlayerId::Two).clear();
        showMessage(PlayerId::Two, kPaused);
    }
    showMessage(PlayerId::One, kPaused);
}

void GameWindow::showContinued()
{
    // Both flags are set whatever the number of players. In a one-player game the second simply
    // waits until that well is next refreshed.
    m_redrawAll = {true, true};
    restMessages(true);
    refreshWell(PlayerId::One);
    if (game().twoPlayers())
        refreshWell(PlayerId::Two);
}

void GameWindow::showGameOver(std::optional<PlayerId> winner)
{
    // Without a winner only the first well gets a message. With one, both do: if player 2 wins,
    // well one reads "GAME OVER!" and well two "YOU WIN!".
    if (!winner) {
        showMessage(PlayerId::One, kGameOver);
        return;
    }
    const bool oneWins = *winner == PlayerId::One;
    showMessage(PlayerId::One, oneWins ? kYouWin : kGameOver);
    showMessage(PlayerId::Two, oneWins ? kGameOver : kYouWin);
}

void GameWindow::showLanding(PlayerId who)
{
    // Nothing of the board is drawn yet; the controller calls refreshWell afterwards. The full
    // redraw is needed because the new piece is elsewhere, and the square around it would miss
    // where the old one landed.
    m_redrawAll[index(who)] = true;
    showNewPiece(who);
}

void GameWindow::showRowsChanged(PlayerId who)
{
    // Removed rows or rubble shift cells across the whole width, so the old drawing is wiped and
    // the next refreshWell draws everything.
    m_redrawAll[index(who)] = true;
    well(who).clear();
}

void GameWindow::refreshWell(PlayerId who)
{
    const PieceState& piece = game().player(who).piece;
    // With no piece the method leaves before touching the flag, so a pending full redraw is kept
    // for the first refresh that has one.
    if (!piece.present)
        return;
    PlayfieldView& view = well(who);
    view.placePiece(piece.x, piece.y);
    const Playfield& field = game().player(who).playfield;
    // A row of -1 stands for no shadow.
    view.showShadow(m_model.feel().shadow ? landingRow(field, piece) : -1);
    // Cells count from 1, so the full draw spans columns 1 to 10 and rows 1 to 20. Otherwise only
    // the piece's surroundings are drawn: a piece at x 4, y 7 gives the corners 4, 7 and 8, 11.
    if (m_redrawAll[index(who)])
        view.showCells(field, 1, 1, 10, 20);
    else
        view.showCells(field, piece.x, piece.y, piece.x + 4, piece.y + 4);
    // Reset only after drawing: if showCells throws, the full redraw is still due at the next
    // refresh.
    m_redrawAll[index(who)] = false;
}

// Changes the piece's picture alone. The cells follow in refreshWell, which the controller does
// not call for a turn made in a pause.
void GameWindow::showTurn(PlayerId who) { showPiecePicture(who); }

// ---- pictures and messages ----

QPixmap GameWindow::picture(PlayerId who, char letter, int rotation)
{
    const QString installPath = QString::fromStdString(m_model.installPath());
    // The block set belongs to the player, so the two wells can show different pictures for the
    // same letter.
    const QString setIndex = QString::number(m_model.playerBlockSet(int(index(who))));
    QString error;
    QPixmap image = m_pictures.picture(installPath, setIndex, letter, rotation, &error);
    // The file's path is the key, so two broken pictures are told separately, while one asked for
    // at every turn is told once until GameController::starting forgets what was reported.
    if (!error.isEmpty()) {
        // Reported once a game; the piece is then drawn as nothing and the game goes on.
        m_controller->errors().keepOnce(blockPicturePath(installPath, setIndex, letter, rotation),
                                        std::make_exception_ptr(Exception(error.toStdString())));
    }
    return image;
}

void GameWindow::showNewPiece(PlayerId who)
{
    const PieceState& piece = game().player(who).piece;
    // Sets the picture, position and preview from the game's current piece, so the game must
    // already hold the new one. The board's cells are left to refreshWell.
    showPiecePicture(who);
    well(who).placePiece(piece.x, piece.y);
    showPreview(who);
}

void GameWindow::showPiecePicture(PlayerId who)
{
    const PieceState& piece = game().player(who).piece;
    well(who).setPiecePicture(picture(who, piece.letter, piece.rotation));
}

void GameWindow::showPreview(PlayerId who)
{
    // The preview uses rotation 1 whatever the rotation of the falling piece, since only the next
    // letter is known here.
    panel(who).nextPiecePicture->setPicture(picture(who, game().player(who).piece.nextLetter, 1));
}

void GameWindow::showMessage(PlayerId over, const char* text)
{
    RotateLabel* label = panel(over).messageLabel;
    label->setText(QString::fromLatin1(text));
    label->move(kMessagePlace[index(over)]);
    // Brings the label above its sibling widgets, the well among them, which would otherwise be
    // able to cover it.
    label->raise();
}

void GameWindow::restMessages(bool both)
{
    // With both false only player 1's label is touched. The text is emptied as well as moved, so
    // nothing is left to read at the resting place.
    for (int i = 0; i < (both ? 2 : 1); ++i) {
        m_panels[i].messageLabel->setText(QString());
        m_panels[i].messageLabel->move(kRestPlace[i]);
    }
}

// ---- keys ----

void GameWindow::personAct(const GameAction& action) { m_controller->personAct(action); }

void GameWindow::keyPressEvent(QKeyEvent* event)
{
    // The guard takes the errors of the handler, as Qt does not support exceptions passing through
    // its event loop. A key that ended a demonstration or replay goes no further, so it cannot act
    // in a game as well.
    guard([&] {
        // Any key ends the demonstration or the replay, a key that plays nothing included.
        if (m_controller->personInput())
            return;
        m_keyboard->keyPressed(*event);
    });
}

void GameWindow::keyReleaseEvent(QKeyEvent* event)
{
    // Releases are passed on without asking the session, so the release of a key that ended a
    // replay arrives although its press never reached the keyboard input.
    guard([&] { m_keyboard->keyReleased(*event); });
}

}  // namespace brikx::engine
