// A window of a program: a top-level widget with the design's terms. Show, Hide and Close are
// the only way a window of ours is shown, hidden or closed: QWidget's show, hide, close,
// setVisible and their relatives are private here, so a window cannot call them by mistake,
// and the window system's own requests reach the same handlers through the events. The handlers FormCreate, FormShow, FormHide,
// FormActivate, FormCloseQuery and FormClose are virtual functions a window overrides.
//
// Show and hide handlers that run because the window is shown or hidden run inside the
// handler guard, before Show() or Hide() returns: an error abandons only that handler, the
// window still changes, and the caller goes on. Called directly as a routine, a handler lets
// its error reach the caller. Activation follows the window that is active inside the
// program: switching to another program and back raises nothing.
#pragma once

#include <QColor>
#include <QWidget>

class QMenuBar;

namespace brikx {

enum class BorderStyle {
    Single,    // fixed size, caption, system menu and minimize box, no maximize box
    Sizeable,  // a frame the user may drag, with minimize and maximize boxes
    Dialog,    // fixed size, caption and close box only
    None,      // no caption and no frame
};

enum class Position {
    Designed,      // where the window was put (the host's choice if nowhere)
    ScreenCenter,  // centred on the screen the first time it is shown
};

enum class FormState { Normal, Minimized, Maximized };

enum class CloseAction {
    None,      // refuse: nothing changes
    Hide,      // hide the window; for the main window, end the program
    Minimize,  // minimize the window
};

class Form : public QWidget {
    Q_OBJECT

public:
    // A hidden window with a Single border, placed where the host puts it.
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // Makes the window visible and brings it to the front; FormShow has run when this returns
    // (only when the window was hidden).
    void Show();
    // Makes the window invisible; FormHide has run when this returns (only when it was visible).
    void Hide();
    // Asks FormCloseQuery and FormClose what to do and does it. Their errors reach the caller.
    void Close();

    // The size of the area inside the frame (below the menu bar, if any); fixes the window's
    // size unless it is Sizeable.
    void setClientSize(int width, int height);

    // Gives the window a menu bar above its client area, the window growing by the bar's
    // height. Call it before making the window's controls, and give them client() as parent:
    // with a menu bar the client area is a widget of its own below the bar.
    void setMenuBar(QMenuBar* menuBar);
    QMenuBar* menuBar() const { return m_menuBar; }
    // Where controls go and what client coordinates are relative to: the window itself, or the
    // area below its menu bar.
    QWidget* client() { return m_client ? m_client : this; }
    void setBorderStyle(BorderStyle style);
    BorderStyle borderStyle() const { return m_border; }
    void setPosition(Position position) { m_position = position; }
    Position position() const { return m_position; }
    // The state the window takes when it is first shown.
    void setFormState(FormState state) { m_state = state; }
    FormState formState() const { return m_state; }
    // The background colour of the client area.
    void setColor(const QColor& color);
    QColor color() const;

    // The handlers. Each does nothing unless a window overrides it.
    // Runs once, right after the application has created the window.
    virtual void FormCreate() {}
    // The window is becoming visible.
    virtual void FormShow() {}
    // The window is becoming invisible.
    virtual void FormHide() {}
    // The window has become the program's active window.
    virtual void FormActivate() {}
    // Set CANCLOSE to false to refuse a close before FormClose is asked.
    virtual void FormCloseQuery(bool& canClose) { (void)canClose; }
    // Set ACTION to say what a close does; it comes in as Hide.
    virtual void FormClose(CloseAction& action) { (void)action; }

    // The program's active window, or null.
    static Form* activeForm();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Qt's own ways of showing, hiding and closing; only Show, Hide and Close use them.
    using QWidget::close;
    using QWidget::hide;
    using QWidget::setHidden;
    using QWidget::show;
    using QWidget::showFullScreen;
    using QWidget::showMaximized;
    using QWidget::showMinimized;
    using QWidget::showNormal;
    // Qt itself still calls it, through QWidget, for every change of visibility.
    void setVisible(bool visible) override;

    void placeForFirstShow();
    void becameActive();
    CloseAction askClose();
    void carryOut(CloseAction action);
    void applyFlags();
    void layOutClient();

    BorderStyle m_border = BorderStyle::Single;
    Position m_position = Position::Designed;
    FormState m_state = FormState::Normal;
    bool m_shownBefore = false;
    QMenuBar* m_menuBar = nullptr;
    QWidget* m_client = nullptr;
    QSize m_clientSize;
};

}  // namespace brikx
