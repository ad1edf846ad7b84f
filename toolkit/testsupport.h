// Test support for the toolkit's tests: the application object, and running the event loop for
// a while or until something has happened. Header only, so the toolkit library never carries it.
#pragma once

#include "platform/testprefix.h"
#include "toolkit/fonts.h"

#include <QApplication>
#include <QEventLoop>
#include <QObject>
#include <QWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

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

// The process-wide setting of a test program whose tests show our windows: a prefix of its own,
// so that no test touches the user's, one QApplication (Qt allows one a process) and the fonts
// the windows name. Register one with ::testing::AddGlobalTestEnvironment; each test makes its
// own brikx::Application on top when it needs one.
class WindowsEnvironment : public ::testing::Environment {
public:
    explicit WindowsEnvironment(std::string programName) : m_name(std::move(programName)) {}

    void SetUp() override
    {
        m_prefix = std::make_unique<TempPrefix>();
        m_argv[0] = m_name.data();
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
        fonts::install();
    }
    void TearDown() override
    {
        m_app.reset();
        m_prefix.reset();
    }

private:
    std::string m_name;
    int m_argc = 1;
    char* m_argv[2] = {nullptr, nullptr};
    std::unique_ptr<TempPrefix> m_prefix;
    std::unique_ptr<QApplication> m_app;
};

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

// Closes WINDOW the way its close box or Alt+F4 does: a close request that the window's
// closeEvent answers. A Form keeps QWidget::close private; this goes through the base class.
inline void pressCloseBox(QWidget& window)
{
    window.close();
}

}  // namespace brikx::test
