// The effect label: a caption with a relief (raised by default), used for the titles of the
// game's windows and, with a click handler, as their buttons. A label that has a click handler
// sinks while the mouse button is held on it, the way a button goes down. The hint is the
// widget's tool tip, the cursor its cursor. The background shows through. The rotate label and
// the URL label are effect labels too, so every caption of the programs is painted one way.
#pragma once

#include "toolkit/effecttext.h"

#include <QWidget>

namespace brikx {

class EffectLabel : public QWidget {
    Q_OBJECT

public:
    explicit EffectLabel(QWidget* parent = nullptr);
    EffectLabel(const QString& text, QWidget* parent);

    QString text() const { return m_text; }
    void setText(const QString& text);

    // The font comes from QWidget::setFont; the rest of the look is set here.
    void setTextColor(const QColor& color);
    QColor textColor() const { return m_look.color; }
    void setEffect(TextEffect effect);
    TextEffect effect() const { return m_look.effect; }
    void setHighlightColor(const QColor& color);
    void setShadowColor(const QColor& color);
    void setDepth(int pixels);
    // Turns the caption about the label's centre, counter-clockwise.
    void setAngle(int degrees);
    int angle() const { return m_look.angle; }
    void setAlignment(Qt::Alignment alignment);
    // An auto-sized label takes the size its caption needs, from its top-left corner. On by
    // default; a label given a fixed place and size in the design turns it off.
    void setAutoSize(bool autoSize);
    bool autoSize() const { return m_autoSize; }

    QSize sizeHint() const override;

signals:
    // A click: the left button pressed and released on the label.
    void clicked();

protected:
    // How the caption is drawn now: the look set, in the label's font, greyed while disabled,
    // sunk while pressed.
    virtual TextLook look() const;
    // Takes the size the caption needs when auto-sized, and repaints.
    void relayout();

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool clickable() const;

    QString m_text;
    TextLook m_look;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    bool m_autoSize = true;
    bool m_pressed = false;
    bool m_pressedInside = false;
    // Auto-sized but not measured yet (see the constructor).
    bool m_sizePending = false;
};

// What a label made by placedLabel is for.
enum class LabelRole {
    Caption,  // a title or a heading
    Button,   // clicked: the hand cursor shows over it
};

// A new effect label on PARENT with TEXT in FONT and COLOR, in the place AT that its window's
// layout gives it (fixed there: not sized by its caption). A button gets the hand cursor; a
// HINT that is not empty becomes its tool tip.
EffectLabel* placedLabel(QWidget* parent, const QString& text, QRect at, const QFont& font, const QColor& color,
                         LabelRole role = LabelRole::Caption, const QString& hint = QString());

}  // namespace brikx
