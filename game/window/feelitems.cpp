/*
 * Builds the checkable and plain items of the Extras menu and keeps ticks, model and window in
 * step. A click on a tick box or on full screen copies the model's choices, alters one field and
 * hands the copy to change(), which sets the model, adjusts the window if its mode changed and
 * then has the model keep the choices. Model notices come back through showState(), which redraws
 * ticks and key hints. An event filter on the window lets held keys go and may pause the game when
 * focus is lost.
 */
#include "game/window/feelitems.h"

#include "game/store/gamemodel.h"
#include "game/window/controlswindow.h"
#include "game/window/gamecontroller.h"
#include "game/window/helptopic.h"
#include "game/window/keyboardinput.h"
#include "game/window/menuitem.h"
#include "game/window/scaledstage.h"
#include "platform/exception.h"
#include "toolkit/application.h"
#include "toolkit/form.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace brikx::engine {

namespace {

QAction* choiceItem(QMenu& menu, const char* caption, const char* hint)
{
    QAction* action = hintedItem(menu, caption, hint);
    // A checkable action flips its own tick on a click and passes the new state with triggered,
    // which the toggles in the constructor rely on.
    action->setCheckable(true);
    return action;
}

// Whether a game is played on this machine alone (a network match never pauses by itself: the
// other side plays on).
bool localGame(const Session& session) { return session.mode != PlayMode::Network; }

}  // namespace

FeelItems::FeelItems(Form& window, QWidget& scene, QAction& start, GameController& controller, GameModel& model,
                     QMenu& extras, KeyboardInput& keyboard)
    : QObject(&window), m_window(window), m_start(start), m_controller(controller), m_model(model),
      m_keyboard(keyboard)
{
    m_stage = new ScaledStage(&scene, window.client());

    extras.addSeparator();
    controlsItem = extras.addAction(QStringLiteral("Controls..."));
    controlsItem->setStatusTip(QStringLiteral("Keys and joystick buttons of both players"));
    controlsItem->setToolTip(controlsItem->statusTip());
    hardDropItem = choiceItem(extras, "Hard drop", "A key drops the piece to its landing place at once");
    turnBackItem = choiceItem(extras, "Turn the other way", "A key turns the piece back");
    shadowItem = choiceItem(extras, "Shadow", "Shows faintly where the piece will land");
    holdingPauseItem = choiceItem(extras, "Pause holds the pieces", "No key moves or turns a piece during a pause");
    ownRepeatItem = choiceItem(extras, "Own key repeat", "Held moves repeat at the pace chosen in Controls");
    focusPauseItem = choiceItem(extras, "Pause when the window is left", "Pauses when the window loses the focus");
    resizableItem = choiceItem(extras, "Resizable window", "The window may be made larger; the game grows with it");
    fullScreenItem = choiceItem(extras, "Full screen", "Full screen and back (F11)");
    fullScreenItem->setShortcut(QKeySequence(Qt::Key_F11));
    fullScreenItem->setShortcutContext(Qt::WindowShortcut);
    extras.addSeparator();
    licencesItem = extras.addAction(QStringLiteral("Components and licences"));
    licencesItem->setStatusTip(QStringLiteral("What Brikx is made of, and the licences"));
    licencesItem->setToolTip(licencesItem->statusTip());
    helpItem = hintedItem(extras, "Help on Extras", "What every Extras item does (F1)");
    helpItem->setShortcut(QKeySequence(Qt::Key_F1));
    helpItem->setShortcutContext(Qt::WindowShortcut);

    quickStart = new QAction(this);
    quickStart->setShortcut(QKeySequence(Qt::Key_F2));
    quickStart->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only once its action belongs to a widget, and this action is in no menu.
    window.addAction(quickStart);
    connect(quickStart, &QAction::triggered, this, [this] {
        if (m_start.isEnabled())
            m_start.trigger();
    });

    // Ties an item to one field of FeelChoices through a pointer to member. Unticking Shadow, for
    // example, arrives as on = false, so change() gets a copy with shadow false and the other
    // fields as they were.
    auto toggles = [this](QAction* item, bool FeelChoices::*field) {
        connect(item, &QAction::triggered, this, [this, field](bool on) {
            guard([&] {
                FeelChoices c = m_model.feel();
                c.*field = on;
                change(c);
            });
        });
    };
    toggles(hardDropItem, &FeelChoices::hardDrop);
    toggles(turnBackItem, &FeelChoices::turnBack);
    toggles(shadowItem, &FeelChoices::shadow);
    toggles(holdingPauseItem, &FeelChoices::holdingPause);
    toggles(ownRepeatItem, &FeelChoices::ownRepeat);
    toggles(focusPauseItem, &FeelChoices::focusPause);
    toggles(resizableItem, &FeelChoices::resizable);
    connect(controlsItem, &QAction::triggered, this, handler(this, &FeelItems::controlsClick));
    connect(fullScreenItem, &QAction::triggered, this, handler(this, &FeelItems::fullScreenClick));
    connect(licencesItem, &QAction::triggered, this, handler(this, &FeelItems::licencesClick));
    connect(helpItem, &QAction::triggered, this, handler(this, &FeelItems::helpClick));

    m_model.subscribe(this, [this](GameModel::Change change) {
        if (change == GameModel::Change::Session || change == GameModel::Change::Extras)
            showState();
    });
    // Deactivation and minimising are seen here without the window's class having to know of this
    // object.
    window.installEventFilter(this);
    showState();
}

// The subscribed callback holds this object's pointer, so it must go first. The window owns this
// object as its parent, so the model has to outlive both.
FeelItems::~FeelItems() { m_model.unsubscribe(this); }

ControlsWindow& FeelItems::controlsWindow()
{
    if (!m_controls)
        m_controls = new ControlsWindow([this](const FeelChoices& choices) { change(choices); }, m_model, &m_window);
    return *m_controls;
}

// Goes straight to the window and not through change(), so loading neither sets nor keeps the
// choices again.
void FeelItems::load() { applyWindowMode(); }

void FeelItems::change(const FeelChoices& choices)
{
    // A copy, not a reference: the old values are compared after setFeel() has put new ones in the
    // model.
    const FeelChoices before = m_model.feel();
    // Must come before applyWindowMode(), which reads the choices from the model and takes no
    // arguments.
    m_model.setFeel(choices);
    if (choices.resizable != before.resizable || choices.fullScreen != before.fullScreen)
        applyWindowMode();
    if (!choices.ownRepeat)
        m_keyboard.releaseAll();
    m_model.keepFeel(choices);
}

void FeelItems::controlsClick()
{
    ControlsWindow& controls = controlsWindow();
    controls.showChoices();
    controls.show();
    controls.raise();
    controls.activateWindow();
}

void FeelItems::fullScreenClick()
{
    FeelChoices c = m_model.feel();
    // Flips the model's value, not the item's tick, so the model decides which way the switch
    // goes.
    c.fullScreen = !c.fullScreen;
    change(c);
}

void FeelItems::licencesClick() { showHelpTopic(m_model, QStringLiteral("licences")); }

void FeelItems::helpClick() { showHelpTopic(m_model, QStringLiteral("extras")); }

void FeelItems::showState()
{
    // setChecked() does not emit triggered, so showing the state never runs back into change().
    const FeelChoices& c = m_model.feel();
    hardDropItem->setChecked(c.hardDrop);
    turnBackItem->setChecked(c.turnBack);
    shadowItem->setChecked(c.shadow);
    holdingPauseItem->setChecked(c.holdingPause);
    ownRepeatItem->setChecked(c.ownRepeat);
    focusPauseItem->setChecked(c.focusPause);
    resizableItem->setChecked(c.resizable);
    fullScreenItem->setChecked(c.fullScreen);
    const auto keysHint = [&](QAction* item, const char* what, int action) {
        // The three texts are filled in by one arg() call, so a percent sign in a key's name is
        // not taken for a place marker. The first index of keys is the player, the second the
        // action.
        const QString hint = QStringLiteral("%1 (player 1: %2, player 2: %3)")
                                 .arg(QString::fromLatin1(what),
                                      keyName(c.controls.keys[0][std::size_t(action)]),
                                      keyName(c.controls.keys[1][std::size_t(action)]));
        item->setStatusTip(hint);
        item->setToolTip(hint);
    };
    keysHint(hardDropItem, "A key drops the piece to its landing place at once", kHardDropAction);
    keysHint(turnBackItem, "A key turns the piece back", kTurnBackAction);
    // Keys change between games, never under a player's hands.
    controlsItem->setEnabled(!m_model.session().inProgress());
}

void FeelItems::applyWindowMode()
{
    const FeelChoices& c = m_model.feel();
    const bool full = m_window.windowState() & Qt::WindowFullScreen;
    if (c.fullScreen || c.resizable) {
        // Window size less client size is what surrounds the client area. With a window of 661 by
        // 540 around a client of 641 by 481, that is 20 by 59, and the minimum becomes 661 by 540
        // however large the window is now.
        const QSize designed = m_window.size() - m_window.client()->size() + QSize(641, 481);
        m_window.setMinimumSize(designed);
        m_window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (c.fullScreen && !full) {
        // Has to be read before the state changes, as full screen moves the window.
        m_normalPlace = m_window.pos();
        m_window.setWindowState(m_window.windowState() | Qt::WindowFullScreen);
    } else if (!c.fullScreen && full) {
        m_window.setWindowState(m_window.windowState() & ~Qt::WindowFullScreen);
        // The window manager gives the frame back in its own time: the size and the place the
        // window had are given back once it has.
        QTimer::singleShot(100, this, [this] {
            // The choices are read afresh because full screen may have been switched on again
            // during the 100 ms; the window is then left alone. The timer is bound to this object
            // and does not fire after its destruction.
            const FeelChoices& now = m_model.feel();
            if (now.fullScreen)
                return;
            if (!now.resizable)
                m_window.setClientSize(641, 481);
            if (m_normalPlace)
                m_window.move(*m_normalPlace);
            m_stage->follow();
        });
        // Size and stage are left to the timer, since the window may not have its normal frame
        // back yet.
        return;
    }
    if (!c.fullScreen && !c.resizable)
        m_window.setClientSize(641, 481);
    // Comes after the sizing above, so the stage follows the window's new size.
    m_stage->follow();
}

bool FeelItems::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_window)
        return false;
    if (event->type() == QEvent::WindowDeactivate)
        lostFocus();
    else if (event->type() == QEvent::WindowStateChange && (m_window.windowState() & Qt::WindowMinimized))
        lostFocus();
    // False lets the window handle the event as usual; the filter only listens.
    return false;
}

void FeelItems::lostFocus()
{
    m_keyboard.releaseAll();
    const Session& session = m_model.session();
    // Pausing is a toggle, so only a running game gets it: minimising can bring both events, and
    // the second must not undo the first pause.
    if (m_model.feel().focusPause && session.state == SessionState::Running && localGame(session))
        guard([&] { m_controller.togglePause(); });
}

}  // namespace brikx::engine
