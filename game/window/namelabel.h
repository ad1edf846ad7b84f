// The name of a well's player painted over the game window's background picture, where the
// picture names the well ("Player 2"), in the picture's own lettering: light yellow bold italic
// serif with a dark brown depth, reading upwards. Under it the picture's words are covered by a
// soft wash of the picture's own colours at that place, faded out at the edges. The window
// shows one only in a match against the computer, naming the computer and its strength.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace brikx::engine {

class NameLabel : public QWidget {
public:
    // BACKGROUND is the picture as drawn under the label's parent, at the parent's size.
    NameLabel(const QImage& background, QWidget* parent);

    // NAME in the picture's size of letters, DETAIL smaller beside it (to its right as read).
    void setText(const QString& name, const QString& detail);
    QString name() const { return m_name; }
    QString detail() const { return m_detail; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void makeWash();

    QImage m_background;
    QImage m_wash;
    QString m_name;
    QString m_detail;
};

}  // namespace brikx::engine
