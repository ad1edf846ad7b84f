// The effect label: a caption with a relief (raised by default), used for the titles of the
// game's windows and, with a click handler, as their buttons. A label that has a click handler
// sinks while the mouse button is held on it, the way a button goes down. The hint is the
// widget's tool tip, the cursor its cursor. The background shows through.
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
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TextLook look() const;
    void relayout();
    bool clickable() const;

    QString m_text;
    TextLook m_look;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    bool m_autoSize = true;
    bool m_pressed = false;
    bool m_pressedInside = false;
};

}  // namespace brikx
