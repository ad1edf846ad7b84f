/*
 * Builds the dialog that edits key bindings, stick buttons and repeat times on a private copy,
 * m_choices. An edit goes through bindKey(), bindButton(), defaultsClick() or the spin boxes into
 * that copy, showChoices() writes the copy back into the widgets, and okClick() alone hands it to
 * the keep function. A click on a key cell starts listening, and eventFilter() then takes the next
 * key for that cell. m_listening holds the waiting cell and is cleared by showChoices(), so a
 * redraw also ends the waiting; m_showing marks the time when widgets change by program and not by
 * the user.
 */
#include "game/window/controlswindow.h"

#include "game/store/gamemodel.h"
#include "game/window/helptopic.h"
#include "toolkit/application.h"
#include "toolkit/colors.h"
#include "toolkit/fonts.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>

namespace brikx::engine {

namespace {

// Ties the table of reserved keys to Qt's key codes: a changed code or order stops the build here
// instead of letting a reserved key be bound.
static_assert(kReservedKeys[0].key == Qt::Key_F1 && kReservedKeys[1].key == Qt::Key_F2
              && kReservedKeys[2].key == Qt::Key_F10 && kReservedKeys[3].key == Qt::Key_F11
              && kReservedKeys[4].key == Qt::Key_Escape && kReservedKeys[5].key == Qt::Key_Tab);

// Indexed by action number, so the order here has to follow the action constants.
const char* const kActionNames[kBoundActions] = {"Turn", "Move right", "Move left", "One row down",
                                                 "Turn the other way", "Hard drop"};

// The key code a binding stands for: a character typed is the key that types it.
int keyOf(const KeyBinding& b)
{
    // Brings both kinds of binding to one code so they can be compared: a typed 'x' becomes 'X',
    // 0x58, which is also Qt::Key_X, so the two count as the same key.
    return b.typed ? int(QChar::toUpper(b.typed)) : b.key;
}

// Keys that are no choice by themselves. A cell that waits for a key swallows them and goes on
// waiting, so Shift on the way to another key does not end up bound.
bool modifierOnly(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_unknown:
        return true;
    default:
        return false;
    }
}

QString playerName(int player) { return QStringLiteral("Player %1").arg(player + 1); }

QLabel* label(QWidget* parent, const QString& text, QRect at, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(at);
    l->setFont(fonts::pixelFont("MS Sans Serif", 11, bold ? fonts::Bold : fonts::Regular));
    return l;
}

}  // namespace

QString keyName(const KeyBinding& b)
{
    // A typed character is shown just as it is matched, so 's' reads "s", while a binding to
    // Qt::Key_S reads "S".
    if (b.typed)
        return QString::fromUcs4(&b.typed, 1);
    if (!b.key)
        return QStringLiteral("-");
    return QKeySequence(b.key).toString(QKeySequence::NativeText);
}

QString actionName(int action) { return QString::fromLatin1(kActionNames[action]); }

std::optional<QString> otherUse(const Controls& controls, int player, int action, const KeyBinding& key)
{
    // Reserved keys are looked up before the bindings, so a command's key is refused for whatever
    // cell asks for it.
    const int code = keyOf(key);
    if (const char* use = feel::reservedUse(code))
        return QString::fromLatin1(use);
    for (int p = 0; p < 2; ++p)
        for (int a = 0; a < kBoundActions; ++a) {
            // The cell being bound is no conflict with itself: pressing the key it already has is
            // accepted.
            if (p == player && a == action)
                continue;
            const KeyBinding& b = controls.keys[std::size_t(p)][std::size_t(a)];
            // Unbound cells are left out, as they hold no key that could clash.
            if (b.bound() && keyOf(b) == code)
                return playerName(p) + ": " + actionName(a);
        }
    return std::nullopt;
}

ControlsWindow::ControlsWindow(std::function<void(const FeelChoices&)> keep, GameModel& model, QWidget* parent)
    : QDialog(parent), m_keep(std::move(keep)), m_model(model)
{
    setWindowTitle(QStringLiteral("Controls"));
    setFixedSize(kClientWidth, kClientHeight);
    setWindowModality(Qt::WindowModal);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colors::kSilver);
    setPalette(pal);
    setAutoFillBackground(true);

    const char* headings[] = {"Player 1 key", "Player 2 key", "Stick 1 button", "Stick 2 button"};
    for (int c = 0; c < 4; ++c)
        label(this, QString::fromLatin1(headings[c]), {150 + c * 100, 10, 100, 18}, true);
    for (int a = 0; a < kBoundActions; ++a) {
        const int top = 34 + a * 30;
        label(this, actionName(a), {12, top + 3, 136, 18});
        for (int p = 0; p < 2; ++p) {
            auto* key = new QPushButton(this);
            key->setGeometry(150 + p * 100, top, 92, 24);
            // The cell that has the focus receives the key events, so the dialog watches each cell
            // to get them before the button does.
            key->installEventFilter(this);
            connect(key, &QPushButton::clicked, this, [this, p, a] { startListening(p, a); });
            keyButtons[std::size_t(p)][std::size_t(a)] = key;

            auto* box = new QComboBox(this);
            box->setGeometry(350 + p * 100, top, 92, 24);
            box->addItem(QStringLiteral("none"));
            for (int b = 1; b <= 4; ++b)
                box->addItem(QStringLiteral("Button %1").arg(b));
            // activated comes from the user's choice only, not from setCurrentIndex(), so
            // showChoices() does not trigger it. The index is the button number itself, with
            // "none" at 0. After a refusal showChoices() puts the box back to the button still in
            // force.
            connect(box, &QComboBox::activated, this, [this, p, a](int index) {
                guard([&] {
                    if (!bindButton(p, a, index))
                        showChoices();
                });
            });
            buttonBoxes[std::size_t(p)][std::size_t(a)] = box;
        }
    }

    label(this, QStringLiteral("Own key repeat: first repeat after"), {12, 224, 210, 18});
    delayField = new QSpinBox(this);
    delayField->setGeometry(224, 221, 70, 24);
    delayField->setRange(kMinRepeatDelayMs, kMaxRepeatDelayMs);
    delayField->setSuffix(QStringLiteral(" ms"));
    label(this, QStringLiteral("then every"), {302, 224, 70, 18});
    rateField = new QSpinBox(this);
    rateField->setGeometry(372, 221, 70, 24);
    rateField->setRange(kMinRepeatRateMs, kMaxRepeatRateMs);
    rateField->setSuffix(QStringLiteral(" ms"));
    auto timing = [this] {
        // valueChanged also fires for setValue(). Without this test, showing a new delay would
        // store the rate field's old value in m_choices before showChoices() reached the rate, and
        // that old value would then be shown and kept.
        if (m_showing)
            return;
        m_choices.repeatDelayMs = delayField->value();
        m_choices.repeatRateMs = rateField->value();
    };
    connect(delayField, &QSpinBox::valueChanged, this, timing);
    connect(rateField, &QSpinBox::valueChanged, this, timing);

    messageLabel = label(this, QString(), {12, 254, 536, 20});
    QPalette warn = messageLabel->palette();
    warn.setColor(QPalette::WindowText, colors::kMaroon);
    messageLabel->setPalette(warn);

    defaultsButton = new QPushButton(QStringLiteral("Defaults"), this);
    defaultsButton->setGeometry(12, kClientHeight - 40, 90, 26);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press this
    // one.
    defaultsButton->setAutoDefault(false);
    connect(defaultsButton, &QPushButton::clicked, this, handler(this, &ControlsWindow::defaultsClick));
    helpButton = new QPushButton(QStringLiteral("Help"), this);
    helpButton->setGeometry(110, kClientHeight - 40, 90, 26);
    helpButton->setAutoDefault(false);
    offerHelp(*this, helpButton, m_model, QStringLiteral("controls"));
    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setGeometry(kClientWidth - 198, kClientHeight - 40, 90, 26);
    okButton->setAutoDefault(false);
    connect(okButton, &QPushButton::clicked, this, handler(this, &ControlsWindow::okClick));
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setGeometry(kClientWidth - 102, kClientHeight - 40, 90, 26);
    cancelButton->setAutoDefault(false);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    m_choices = m_model.feel();
    showChoices();
}

void ControlsWindow::showEvent(QShowEvent* event)
{
    // Every opening edits what the game uses now, with no word left from the last one.
    m_choices = m_model.feel();
    messageLabel->clear();
    showChoices();
    QDialog::showEvent(event);
}

void ControlsWindow::okClick()
{
    m_keep(m_choices);
    accept();
}

void ControlsWindow::showChoices()
{
    m_showing = true;
    const FeelChoices& c = m_choices;
    for (int p = 0; p < 2; ++p)
        for (int a = 0; a < kBoundActions; ++a) {
            // Also puts back the name of a cell that still reads "press a key".
            keyButtons[std::size_t(p)][std::size_t(a)]->setText(keyName(c.controls.keys[std::size_t(p)][std::size_t(a)]));
            buttonBoxes[std::size_t(p)][std::size_t(a)]->setCurrentIndex(c.controls.buttons[std::size_t(p)][std::size_t(a)]);
        }
    delayField->setValue(c.repeatDelayMs);
    rateField->setValue(c.repeatRateMs);
    m_listening.reset();
    m_showing = false;
}

bool ControlsWindow::bindKey(int player, int action, const KeyBinding& key)
{
    FeelChoices& c = m_choices;
    if (const auto use = otherUse(c.controls, player, action, key)) {
        messageLabel->setText(keyName(key) + QStringLiteral(" is already ") + *use + '.');
        // The cell may still show "press a key"; this gives it back the binding it keeps.
        showChoices();
        return false;
    }
    c.controls.keys[std::size_t(player)][std::size_t(action)] = key;
    messageLabel->clear();
    showChoices();
    return true;
}

bool ControlsWindow::bindButton(int stick, int action, int button)
{
    FeelChoices& c = m_choices;
    auto& buttons = c.controls.buttons[std::size_t(stick)];
    // "none" may stand at several actions, so 0 skips the search. Only the same stick is searched:
    // button 1 of stick 1 and button 1 of stick 2 do not clash.
    if (button != 0)
        for (int a = 0; a < kBoundActions; ++a)
            if (a != action && buttons[std::size_t(a)] == button) {
                messageLabel->setText(QStringLiteral("Button %1 of stick %2 is already %3.")
                                          .arg(button)
                                          .arg(stick + 1)
                                          .arg(actionName(a)));
                return false;
            }
    buttons[std::size_t(action)] = button;
    messageLabel->clear();
    return true;
}

void ControlsWindow::defaultsClick()
{
    // Resets only the bindings and the two repeat times; the other choices in the copy, such as
    // hard drop or the shadow, stay. The game sees nothing of it until OK.
    m_choices.controls = defaultControls();
    m_choices.repeatDelayMs = FeelChoices{}.repeatDelayMs;
    m_choices.repeatRateMs = FeelChoices{}.repeatRateMs;
    messageLabel->clear();
    showChoices();
}

void ControlsWindow::startListening(int player, int action)
{
    // The order matters. showChoices() first ends the waiting of another cell and restores its
    // text. The focus moves before m_listening is set, because the FocusOut of the cell left
    // behind would otherwise reach eventFilter() and cancel the new waiting at once.
    showChoices();
    QPushButton* key = keyButtons[std::size_t(player)][std::size_t(action)];
    key->setFocus();
    m_listening = {player, action};
    key->setText(QStringLiteral("press a key"));
    messageLabel->setText(QStringLiteral("Press the key for %1: %2 (Esc leaves it as it was).")
                              .arg(playerName(player), actionName(action)));
}

bool ControlsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the cell gives up the waiting without a change. The event is passed on, since the
    // button needs it for its own focus handling.
    if (event->type() == QEvent::FocusOut && m_listening) {
        showChoices();
        return false;
    }
    // A cell waiting for a key takes every key, the window's own F1 included, so that it is
    // refused in words like any other key in use.
    if (event->type() == QEvent::ShortcutOverride && m_listening) {
        // Accepting the override makes Qt deliver the key as a plain KeyPress instead of running
        // the shortcut bound to it.
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress || !m_listening)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (modifierOnly(key->key()))
        return true;
    // Copied out first, since the reset below and showChoices() both clear m_listening.
    const int player = m_listening->first;
    const int action = m_listening->second;
    m_listening.reset();
    if (key->key() == Qt::Key_Escape) {
        messageLabel->clear();
        showChoices();
        return true;
    }
    // Only the key code is stored, no typed character, so the new binding does not depend on Shift
    // or Caps Lock.
    guard([&] { bindKey(player, action, KeyBinding{key->key()}); });
    (void)watched;
    // The press ends here: passed on, Space would also click the button and start the waiting
    // again, and Escape would close the dialog.
    return true;
}

}  // namespace brikx::engine
