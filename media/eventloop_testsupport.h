// Test support for the tests of code that lives on Qt's event loop (the media player's notices,
// the toolkit's windows): the application object and running the loop for a while or until
// something has happened. Header only.
#pragma once

#include <QApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>

namespace brikx::test {

// Makes the process's QApplication when none exists yet; tests of several kinds may share the
// process, and Qt allows only one.
inline void ensureApp()
{
    static int argc = 1;
    static char name[] = "toolkit_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
}

// Lets the event loop run for MS milliseconds.
inline void pumpEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until PREDICATE holds; gives up after TIMEOUTMS so that a missing event
// fails the test instead of hanging it. Returns whether PREDICATE held.
inline bool spinUntil(const std::function<bool()>& predicate, int timeoutMs = 5000)
{
    if (predicate())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (predicate())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return predicate();
}

}  // namespace brikx::test
