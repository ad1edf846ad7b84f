/*
 * Checks how far errors travel through guard() and handler(), what the error box says, and how the
 * application starts and ends. The fixture owns an Application whose error box is replaced by a
 * recorder, so a failing handler leaves an entry in m_boxes instead of waiting for a user.
 * LoggingForm writes its steps to m_log and throws on request; comparing log, boxes and visibility
 * shows which code was abandoned and which went on. One test puts the real box back, and the test
 * of a damaged hive makes its own Application.
 */
#include "toolkit/application.h"
#include "toolkit/testsupport.h"

#include "platform/exception.h"
#include "platform/prefix.h"
#include "platform/testprefix.h"
#include "toolkit/form.h"
#include "toolkit/timer.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace brikx;

using brikx::test::pumpEvents;
using brikx::test::spinUntil;

namespace {

struct Box {
    QString caption;
    QString text;
};

// A window whose handlers write what they did into a shared log and fail when told to.
class LoggingForm : public Form {
public:
    explicit LoggingForm(std::vector<std::string>& log) : m_log(log) {}

    void FormCreate() override { step("create", failCreate); }
    void FormShow() override { step("show", failShow); }
    void FormHide() override { step("hide", failHide); }
    void FormClose(CloseAction& action) override
    {
        // Set before step(), which may throw: the close cases expect the window to stay visible
        // even when this handler fails.
        action = CloseAction::None;
        step("close", failClose);
    }

    // Static, unlike the other flags, because createForm() runs FormCreate() before the caller has
    // a pointer to set anything on. The fixture's destructor resets it so that the next test
    // starts clean.
    static inline bool failCreate = false;
    bool failShow = false;
    bool failHide = false;
    bool failClose = false;

private:
    void step(const std::string& name, bool fail)
    {
        // Logged before the throw, so a failing handler still shows that it was reached.
        m_log.push_back(name);
        if (fail)
            throw Exception("Cannot open file C:\\Brikx\\midi\\intro.mid");
    }

    std::vector<std::string>& m_log;
};

class ApplicationTest : public ::testing::Test {
protected:
    ApplicationTest()
    {
        m_app.setTitle("BRIKX 1.0");
        m_app.setErrorBox([this](const QString& caption, const QString& text) {
            m_boxes.push_back({caption, text});
        });
    }
    ~ApplicationTest() override { LoggingForm::failCreate = false; }

    // These three stand before m_app because members are initialised in order and destroyed in
    // reverse. A QApplication made by m_app keeps referring to argc and argv for as long as it
    // lives.
    int m_argc = 1;
    char m_name[16] = "toolkit_test";
    char* m_argv[2] = {m_name, nullptr};
    Application m_app{m_argc, m_argv};
    std::vector<Box> m_boxes;
    std::vector<std::string> m_log;
};

}  // namespace

TEST(ErrorBoxText, AppendsOneFullStop)
{
    // The last character alone decides: the dot inside "0a1.bmp" does not count, so that message
    // gains a full stop, while "The file is not a MIDI file." stays as it is.
    const struct {
        const char* message;
        const char* text;
    } cases[] = {
        {"Cannot open file C:\\Brikx\\blocs\\0a1.bmp", "Cannot open file C:\\Brikx\\blocs\\0a1.bmp."},
        {"'' is not a valid integer value", "'' is not a valid integer value."},
        {"File not found", "File not found."},
        {"The file is not a MIDI file.", "The file is not a MIDI file."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Application::errorBoxText(c.message), QString(c.text)) << c.message;
}

// A per-user hive cut short: the application is made all the same (no abort), and says why the
// program cannot go on; runWindowProgram shows that in the error box and exits with 1.
TEST(ApplicationStart, ADamagedPerUserHiveIsAStartFailureNotAnAbort)
{
    // A hive made by the seeding elsewhere, cut to 3,000 bytes in a prefix not yet met.
    test::TempPrefix made;
    prefix::ensure();
    // Taken before the second prefix is made, because currentUserHive() answers for the prefix in
    // force: the same call below names the damaged copy.
    const std::filesystem::path good = prefix::currentUserHive();
    test::TempPrefix damaged;
    std::filesystem::copy_file(good, prefix::currentUserHive());
    std::filesystem::resize_file(prefix::currentUserHive(), 3000);

    int argc = 1;
    char name[] = "toolkit_test";
    char* argv[] = {name, nullptr};
    // The constructor calls prefix::ensure() itself, so the cut hive has to be in place by now. It
    // catches the error and keeps the text for startFailure().
    const Application app(argc, argv);
    const std::string failure = app.startFailure().toStdString();
    EXPECT_NE(failure.find("The registry hive '" + prefix::currentUserHive().string() + "'"), std::string::npos)
        << failure;
}

TEST_F(ApplicationTest, StandardErrorBoxHasTitleErrorIconAndOk)
{
    // An empty function makes showError() run the real message box again.
    m_app.setErrorBox({});
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::vector<QMessageBox::StandardButton> buttons;
    // The box is modal: look at it from inside its own loop, then press OK as a user would.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Copied out here, because the box is destroyed as soon as showError() returns.
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (QAbstractButton* b : box->buttons())
            buttons.push_back(box->standardButton(b));
        // Ends the box's exec(); without it guard() below would not return and the test would
        // hang.
        box->button(QMessageBox::Ok)->click();
    });
    guard([] { throw EInOutError(ioerr::kFileNotFound); });
    EXPECT_EQ(caption, "BRIKX 1.0");
    EXPECT_EQ(text, "File not found.");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, std::vector{QMessageBox::Ok});
}

// How far an error reaches, for each way a handler runs. Every case starts from a click
// handler (or the event itself) and logs its steps; "after" is the click handler's step
// behind the call that failed.
TEST_F(ApplicationTest, ErrorAbandonsOnlyAsFarAsTheGuard)
{
    struct Case {
        const char* name;
        std::function<void(LoggingForm&)> arrange;
        std::function<void(LoggingForm&)> act;
        // Includes what arrange logs, since the log is cleared before it runs: the hide case reads
        // "show", "hide", "after", the first coming from arrange.
        std::vector<std::string> steps;
        bool visible;
    };
    auto click = [](std::function<void()> body) {
        struct Clicker {
            std::function<void()> body;
            void Click() { body(); }
        } clicker{std::move(body)};
        // Called on the spot, so the local clicker outlives the callable, which holds a bare
        // pointer to it.
        handler(&clicker, &Clicker::Click)();
    };
    const Case cases[] = {
        {"click handler", [](LoggingForm&) {},
         [&](LoggingForm&) {
             click([&] {
                 m_log.push_back("before");
                 throw Exception("Cannot open file C:\\Brikx\\midi\\intro.mid");
             });
         },
         {"before"}, false},
        {"show handler run by Show", [](LoggingForm& f) { f.failShow = true; },
         [&](LoggingForm& f) {
             click([&] {
                 // The error stops inside Show(), so the click handler goes on to "after" and the
                 // window is visible all the same.
                 f.Show();
                 m_log.push_back("after");
             });
         },
         {"show", "after"}, true},
        {"hide handler run by Hide",
         [](LoggingForm& f) {
             f.Show();
             f.failHide = true;
         },
         [&](LoggingForm& f) {
             click([&] {
                 f.Hide();
                 m_log.push_back("after");
             });
         },
         {"show", "hide", "after"}, false},
        {"show handler called as a routine", [](LoggingForm& f) { f.failShow = true; },
         [&](LoggingForm& f) {
             click([&] {
                 // Called directly, the same failing handler has no guard of its own. The error
                 // passes through to the click's guard, so "after" is missing and the window was
                 // never shown.
                 f.FormShow();
                 m_log.push_back("after");
             });
         },
         {"show"}, false},
        {"close handler run by Close",
         [](LoggingForm& f) {
             f.Show();
             f.failClose = true;
         },
         [&](LoggingForm& f) {
             click([&] {
                 // Unlike Show() and Hide(), Close() lets the error through to its caller: "after"
                 // is not logged.
                 f.Close();
                 m_log.push_back("after");
             });
         },
         {"show", "close"}, true},
        {"close handler run by the close box",
         [](LoggingForm& f) {
             f.Show();
             f.failClose = true;
         },
         [](LoggingForm& f) { test::pressCloseBox(f); },
         {"show", "close"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        m_boxes.clear();
        // Made directly rather than with createForm(), so no "create" appears in the log and the
        // window goes at the end of each round.
        LoggingForm form(m_log);
        c.arrange(form);
        c.act(form);
        EXPECT_EQ(m_log, c.steps);
        EXPECT_EQ(form.isVisible(), c.visible);
        // Exactly one box per case: an error caught by an inner guard is not reported again by the
        // outer one. The check is fatal because the next lines read the first entry.
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].caption, "BRIKX 1.0");
        EXPECT_EQ(m_boxes[0].text, "Cannot open file C:\\Brikx\\midi\\intro.mid.");
    }
}

TEST_F(ApplicationTest, HandlerTakesTheSignalArgumentsItsMethodWants)
{
    struct Edit {
        QString typed;
        int changes = 0;
        void Edit1Change() { ++changes; }
        void Edit1Typed(const QString& text)
        {
            // Stored before the throw, so the test can tell that the argument arrived although the
            // handler failed.
            typed = text;
            throw Exception("'" + text.toStdString() + "' is not a valid integer value");
        }
    } edit;
    QLineEdit Edit1;
    // Edit1Change takes no argument, so handler() accepts the signal through its constraint only
    // because connect() drops the text; Edit1Typed receives it.
    QObject::connect(&Edit1, &QLineEdit::textChanged, &Edit1, handler(&edit, &Edit::Edit1Change));
    QObject::connect(&Edit1, &QLineEdit::textChanged, &Edit1, handler(&edit, &Edit::Edit1Typed));
    Edit1.setText("x1");
    EXPECT_EQ(edit.changes, 1);
    EXPECT_EQ(edit.typed, "x1");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "'x1' is not a valid integer value.");
}

TEST_F(ApplicationTest, FailedCreateHandlerStillCreatesTheWindow)
{
    LoggingForm::failCreate = true;
    // createForm() hands the window to the application before running its create handler, so the
    // failure leaves a valid pointer and the first window is still the main one.
    auto* first = m_app.createForm<LoggingForm>(m_log);
    auto* second = m_app.createForm<LoggingForm>(m_log);
    EXPECT_EQ(m_log, (std::vector<std::string>{"create", "create"}));
    EXPECT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_app.mainForm(), first);
    EXPECT_FALSE(second->isVisible());
}

TEST_F(ApplicationTest, FailingTimerHandlerKeepsTheTimerRunning)
{
    struct Ticker {
        int ticks = 0;
        void Timer1Timer()
        {
            // Counted before the throw; a second tick can only come if the first error left the
            // timer running.
            ++ticks;
            throw Exception("Bitmap image is not valid");
        }
    } ticker;
    Timer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &Timer::timer, &timer, handler(&ticker, &Ticker::Timer1Timer));
    spinUntil([&] { return ticker.ticks >= 2; });
    EXPECT_GE(ticker.ticks, 2);
    EXPECT_TRUE(timer.enabled());
    ASSERT_GE(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].text, "Bitmap image is not valid.");
}

TEST_F(ApplicationTest, TerminateEndsTheLoopAfterTheHandlerWithExitCodeZero)
{
    std::vector<std::string> steps;
    auto* form = m_app.createForm<LoggingForm>(m_log);
    // Queued now but run inside the loop that run() starts. terminate() merely posts the quit, so
    // the step after it is still logged before the loop ends.
    QTimer::singleShot(0, [&] {
        m_app.terminate();
        steps.push_back("after terminate");
    });
    // Should the quit get lost, the loop ends with 7 and the check for 0 fails instead of the test
    // hanging.
    QTimer::singleShot(5000, [] { QApplication::exit(7); });  // a safety net, never reached
    EXPECT_EQ(m_app.run(), 0);
    EXPECT_EQ(steps, std::vector<std::string>{"after terminate"});
    EXPECT_TRUE(m_app.terminated());
    EXPECT_TRUE(form->isVisible());  // run() showed the main window; terminate closes nothing
}
