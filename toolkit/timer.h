// A message timer with the toolkit's semantics: it fires timer() every interval while it is
// enabled and stays enabled after firing. Disabling and enabling it again, or giving it
// another interval, restarts the interval from that moment. Ticks arrive through the event
// loop like every other event, never while a handler runs; an interval of 0 stops it.
#pragma once

#include <QObject>
#include <QTimer>

namespace brikx {

class Timer : public QObject {
    Q_OBJECT

public:
    // Enabled, with an interval of 1000 ms, like a timer dropped on a window.
    explicit Timer(QObject* parent = nullptr);

    bool enabled() const { return m_enabled; }
    // Setting the value it already has changes nothing (a running interval goes on).
    void setEnabled(bool enabled);
    int interval() const { return m_interval; }
    // Milliseconds; a negative value counts as 0.
    void setInterval(int milliseconds);

    // Whether ticks are due: enabled with a non-zero interval.
    bool isRunning() const { return m_timer.isActive(); }
    // Milliseconds until the next tick, -1 when none is due.
    int remainingTime() const { return m_timer.remainingTime(); }

signals:
    void timer();

private:
    void restart();

    QTimer m_timer;
    int m_interval = 1000;
    bool m_enabled = true;
};

}  // namespace brikx
