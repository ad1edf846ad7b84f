#include "toolkit/form.h"

#include "toolkit/application.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QMenuBar>
#include <QMetaObject>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

namespace brikx {

namespace {

Form* g_activeForm = nullptr;

}  // namespace

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    applyFlags();
}

Form::~Form()
{
    if (g_activeForm == this)
        g_activeForm = nullptr;
}

Form* Form::activeForm()
{
    return g_activeForm;
}

void Form::applyFlags()
{
    Qt::WindowFlags flags = Qt::Window;
    switch (m_border) {
    case BorderStyle::Single:
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                 | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
        break;
    case BorderStyle::Sizeable:
        flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                 | Qt::WindowCloseButtonHint;
        break;
    case BorderStyle::Dialog:
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                 | Qt::WindowCloseButtonHint;
        break;
    case BorderStyle::None:
        flags |= Qt::FramelessWindowHint;
        break;
    }
    // setWindowFlags hides a visible window; the border is a design-time setting, so this
    // only ever runs on hidden windows.
    setWindowFlags(flags);
}

void Form::setBorderStyle(BorderStyle style)
{
    m_border = style;
    applyFlags();
}

void Form::setClientSize(int width, int height)
{
    m_clientSize = {width, height};
    const int barHeight = m_menuBar ? m_menuBar->sizeHint().height() : 0;
    if (m_border == BorderStyle::Sizeable)
        resize(width, height + barHeight);
    else
        setFixedSize(width, height + barHeight);
    layOutClient();
}

void Form::setMenuBar(QMenuBar* menuBar)
{
    m_menuBar = menuBar;
    m_menuBar->setParent(this);
    if (!m_client)
        m_client = new QWidget(this);
    if (m_clientSize.isValid())
        setClientSize(m_clientSize.width(), m_clientSize.height());
    layOutClient();
}

void Form::layOutClient()
{
    if (!m_menuBar)
        return;
    const int barHeight = m_menuBar->sizeHint().height();
    m_menuBar->setGeometry(0, 0, width(), barHeight);
    m_client->setGeometry(0, barHeight, width(), height() - barHeight);
}

void Form::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutClient();
}

void Form::setColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    setAutoFillBackground(true);
}

QColor Form::color() const
{
    return palette().color(QPalette::Window);
}

void Form::Show()
{
    // A window that appears comes up in front by itself; one already shown is brought there.
    if (isVisible())
        raise();
    else
        show();
    activateWindow();
}

void Form::Hide()
{
    hide();
}

void Form::Close()
{
    carryOut(askClose());
}

CloseAction Form::askClose()
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose)
        return CloseAction::None;
    CloseAction action = CloseAction::Hide;
    FormClose(action);
    return action;
}

void Form::carryOut(CloseAction action)
{
    switch (action) {
    case CloseAction::None:
        break;
    case CloseAction::Hide:
        if (Application* app = Application::instance(); app && app->mainForm() == this)
            app->terminate();
        else
            Hide();
        break;
    case CloseAction::Minimize:
        showMinimized();
        break;
    }
}

void Form::placeForFirstShow()
{
    FormState state = m_state;
    if (Application* app = Application::instance()) {
        // The starter's show command wins over the design for the program's first window.
        if (auto show = app->takeFirstWindowShow()) {
            if (showsMinimized(*show))
                state = FormState::Minimized;
            else if (*show == ShowCommand::Maximized)
                state = FormState::Maximized;
        }
    }
    if (m_position == Position::ScreenCenter) {
        // The frame counts: a window manager tells its size only once the window is mapped,
        // the others as soon as the window exists.
        create();
        const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        const QSize outer = size().grownBy(frame);
        if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            move(area.x() + (area.width() - outer.width()) / 2,
                 area.y() + (area.height() - outer.height()) / 2);
        }
    }
    if (state == FormState::Minimized)
        setWindowState(windowState() | Qt::WindowMinimized);
    else if (state == FormState::Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void Form::setVisible(bool visible)
{
    const bool showing = visible && isHidden();
    if (showing && !m_shownBefore) {
        m_shownBefore = true;
        placeForFirstShow();
    }
    QWidget::setVisible(visible);
    // A window shown minimized is activated all the same, as the design expects, but no
    // window system activates a minimized window: raise the activation ourselves.
    if (showing && (windowState() & Qt::WindowMinimized)) {
        QMetaObject::invokeMethod(
            this, [this] { becameActive(); }, Qt::QueuedConnection);
    }
}

void Form::becameActive()
{
    if (g_activeForm == this || !isVisible())
        return;
    g_activeForm = this;
    guard([this] { FormActivate(); });
}

bool Form::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        becameActive();
    return QWidget::event(event);
}

void Form::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system (a restore after minimizing): the window
    // was visible all along.
    if (!event->spontaneous())
        guard([this] { FormShow(); });
}

void Form::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    // A hidden window is no longer active; shown again it is activated anew.
    if (g_activeForm == this)
        g_activeForm = nullptr;
    guard([this] { FormHide(); });
}

void Form::closeEvent(QCloseEvent* event)
{
    // The window system asks: the handlers run guarded, and the toolkit does the closing,
    // so Qt's own close path (and its quit on the last window) never runs.
    event->ignore();
    CloseAction action = CloseAction::None;
    if (guard([&] { action = askClose(); }))
        carryOut(action);
}

}  // namespace brikx
