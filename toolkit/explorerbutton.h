// The explorer button: a flat button without a frame. With a caption it shows a small glyph at
// its left and the caption left-aligned after it, both changing (hot glyph, hot text colour)
// while the pointer is over the button. Without a caption it shows only its picture, centred,
// with its hint as a tool tip and a picture of its own when disabled. It takes no keyboard
// focus, so the field being typed in keeps it; clicked() reports a click.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

namespace brikx {

class ExplorerButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit ExplorerButton(QWidget* parent = nullptr);

    // The picture in the normal state.
    void setGlyph(const QPixmap& glyph);
    // The picture while the pointer is over the button; the normal one when not set.
    void setHotGlyph(const QPixmap& glyph);
    // The picture while the button is disabled; a greyed normal picture when not set.
    void setDisabledGlyph(const QPixmap& glyph);
    void setTextColor(const QColor& color);
    void setHotTextColor(const QColor& color);

    // The pointer is over the button.
    bool isHot() const { return m_hot; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPixmap currentGlyph() const;

    QPixmap m_glyph;
    QPixmap m_hotGlyph;
    QPixmap m_disabledGlyph;
    QColor m_textColor{0, 0, 128};
    QColor m_hotTextColor{0, 0, 255};
    bool m_hot = false;
};

}  // namespace brikx
