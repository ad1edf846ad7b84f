// The rotate label: a caption in embossed (raised) letters on a transparent background,
// drawn at any angle. The game writes its messages into two of them and moves them about, so
// by default the label takes the size of its caption, from its top-left corner.
#pragma once

#include "toolkit/effecttext.h"

#include <QWidget>

namespace brikx {

class RotateLabel : public QWidget {
    Q_OBJECT

public:
    explicit RotateLabel(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    void setTextColor(const QColor& color);
    // Raised (embossed) by default; None draws plain text.
    void setEffect(TextEffect effect);
    // Degrees, counter-clockwise; 0 draws level text.
    void setAngle(int degrees);
    int angle() const { return m_look.angle; }
    void setAutoSize(bool autoSize);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TextLook look() const;
    void relayout();

    QString m_text;
    TextLook m_look;
    bool m_autoSize = true;
};

}  // namespace brikx
