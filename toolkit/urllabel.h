// The URL label: a transparent hyperlink label. The pointer becomes a hand over it, its hint
// (tool tip) is its address unless another hint is set, and a click asks the desktop to open
// the address (in the user's web browser). Whether the desktop manages is not checked.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace brikx {

class UrlLabel : public QWidget {
    Q_OBJECT

public:
    explicit UrlLabel(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QString url() const { return m_url; }
    void setUrl(const QString& url);
    void setTextColor(const QColor& color);
    // Takes the size of the caption (on by default).
    void setAutoSize(bool autoSize);

    QSize sizeHint() const override;

signals:
    // After the address has been handed to the desktop.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void relayout();

    QString m_text;
    QString m_url;
    QColor m_color{0, 0, 255};
    bool m_autoSize = true;
    bool m_pressed = false;
};

}  // namespace brikx
