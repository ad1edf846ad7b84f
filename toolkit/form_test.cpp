/*
 * Exercises the window class by showing, hiding, closing and activating small windows and
 * comparing handler counts, geometry and window state with what is expected. A subclass counts its
 * handlers and answers close requests from two fields, so a test sets the answers first and reads
 * the counts afterwards. The fixture makes a fresh application before each test, because widgets
 * can exist only while there is one. Counts from showing and hiding can be checked at once, while
 * those from activation need the event loop to run first.
 */
#include "toolkit/form.h"
#include "toolkit/testsupport.h"

#include "platform/process_unix.h"
#include "toolkit/application.h"

#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace brikx;

using brikx::test::pumpEvents;
using brikx::test::spinUntil;

namespace {

// Qt's own show, hide and close skip what Show, Hide and Close do for a window; neither a Form
// nor a window made from one can call them.
template <typename W>
concept CallsQtVisibility = requires(W& w) { w.show(); } || requires(W& w) { w.hide(); }
                            || requires(W& w) { w.close(); } || requires(W& w) { w.setVisible(true); }
                            || requires(W& w) { w.showMinimized(); } || requires(W& w) { w.setHidden(true); };

// A window that counts its handlers and answers closes as it is told.
class CountingForm : public Form {
public:
    void FormShow() override { ++shows; }
    void FormHide() override { ++hides; }
    void FormActivate() override { ++activations; }
    // Overwrites the true that askClose() passes in, so a false field stops the close before
    // FormClose is asked.
    void FormCloseQuery(bool& canClose) override { canClose = allowClose; }
    void FormClose(CloseAction& action) override { action = closeAction; }

    int shows = 0;
    int hides = 0;
    int activations = 0;
    bool allowClose = true;
    CloseAction closeAction = CloseAction::Hide;
};

// Access is checked as part of the requires expressions, so a private function makes its
// alternative false instead of failing to compile. The alternatives are joined with "or", so the
// negation holds only when none of the calls is open to outside code.
static_assert(!CallsQtVisibility<Form>);
static_assert(!CallsQtVisibility<CountingForm>);
static_assert(CallsQtVisibility<QWidget>, "the check itself sees QWidget's functions");

class FormTest : public ::testing::Test {
protected:
    void SetUp() override { makeApp(); }

    void makeApp()
    {
        // The old application must be gone before the new one is built. Assignment alone would
        // construct the new one first, and Qt allows only one application object at a time.
        m_app.reset();
        m_app = std::make_unique<Application>(m_argc, m_argv);
    }

    int m_argc = 1;
    char m_name[16] = "toolkit_test";
    char* m_argv[2] = {m_name, nullptr};
    // Declared last so that it is destroyed first, while the argument count and strings it was
    // given still exist.
    std::unique_ptr<Application> m_app;
};

}  // namespace

TEST_F(FormTest, ShowAndHideRunTheirHandlersOnlyWhenVisibilityChanges)
{
    CountingForm form;
    form.Show();
    EXPECT_EQ(form.shows, 1);  // before Show returned
    // The window is already visible, so this only raises and activates it; no show event arrives
    // and the count stays at 1.
    form.Show();
    EXPECT_EQ(form.shows, 1);
    form.Hide();
    EXPECT_EQ(form.hides, 1);
    form.Hide();
    EXPECT_EQ(form.hides, 1);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(FormTest, CentredOnFirstShowThenComesBackWhereItWasLeft)
{
    CountingForm form;
    form.setClientSize(253, 168);
    form.setPosition(Position::ScreenCenter);
    form.Show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(form.size(), QSize(253, 168));
    // The default Single border makes setClientSize() fix the size, so minimum and maximum agree.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.frameGeometry().center(), area.center());

    // Centring belongs to the first show only: m_shownBefore is set by then, so the second Show()
    // must leave this position alone.
    form.move(20, 30);
    form.Hide();
    form.Show();
    EXPECT_EQ(form.pos(), QPoint(20, 30));
}

TEST_F(FormTest, CloseDoesWhatTheCloseHandlersAnswer)
{
    // In the first row the action is never consulted, since the refused query already ends the
    // close. In the last row the main window stays visible: the close asks the application to
    // terminate instead of hiding the window.
    const struct {
        const char* name;
        bool allowClose;
        CloseAction action;
        bool mainWindow;
        bool visible;
        bool terminated;
    } cases[] = {
        {"refused by the query", false, CloseAction::Hide, false, true, false},
        {"refused by the close action", true, CloseAction::None, true, true, false},
        {"hide a window", true, CloseAction::Hide, false, false, false},
        {"hide the main window ends the program", true, CloseAction::Hide, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeApp();
        CountingForm* form = c.mainWindow ? m_app->createForm<CountingForm>() : nullptr;
        // Built in each pass after makeApp() and destroyed at the end of the pass, so it never
        // outlives the application it was made under.
        CountingForm other;
        if (!form)
            form = &other;
        form->allowClose = c.allowClose;
        form->closeAction = c.action;
        form->Show();
        test::pressCloseBox(*form);
        EXPECT_EQ(form->isVisible(), c.visible);
        EXPECT_EQ(m_app->terminated(), c.terminated);
        // Hide() does not ask the close handlers, so it also works in the rows that refuse a
        // close.
        form->Hide();
    }
}

TEST_F(FormTest, ActivationIsRaisedWhenAnotherWindowOfTheProgramWasActive)
{
    CountingForm first;
    CountingForm second;
    first.Show();
    spinUntil([&] { return first.activations == 1; });
    EXPECT_EQ(first.activations, 1);
    EXPECT_EQ(Form::activeForm(), &first);

    second.Show();
    spinUntil([&] { return second.activations == 1; });
    EXPECT_EQ(second.activations, 1);

    // The second window is the recorded active form by now, so returning to the first counts as a
    // change and raises its handler again.
    first.activateWindow();
    spinUntil([&] { return first.activations == 2; });
    EXPECT_EQ(first.activations, 2);
    EXPECT_EQ(second.activations, 1);
}

TEST_F(FormTest, BorderlessAndMaximisedWindows)
{
    CountingForm installer;
    installer.setBorderStyle(BorderStyle::None);
    installer.setClientSize(455, 271);
    installer.setPosition(Position::ScreenCenter);
    CountingForm backdrop;
    backdrop.setFormState(FormState::Maximized);
    backdrop.setColor(Qt::black);
    backdrop.Show();
    installer.Show();
    EXPECT_TRUE(installer.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(installer.size(), QSize(455, 271));
    EXPECT_TRUE(backdrop.isMaximized());
    EXPECT_EQ(backdrop.color(), QColor(Qt::black));
}

TEST_F(FormTest, MenuBarStandsAboveTheClientArea)
{
    CountingForm game;
    auto* bar = new QMenuBar;
    QMenu* menu = bar->addMenu("Game");
    QAction* normal = menu->addAction("Normal");
    normal->setCheckable(true);
    normal->setChecked(true);
    normal->setShortcut(QKeySequence("F2"));
    game.setMenuBar(bar);
    // The height given excludes the bar. With a bar 22 high, the window becomes 503 high and the
    // client area starts at y 22, still 481 high.
    game.setClientSize(641, 481);
    game.Show();
    ASSERT_NE(game.client(), &game);
    EXPECT_EQ(game.client()->size(), QSize(641, 481));
    EXPECT_EQ(game.client()->y(), bar->height());
    EXPECT_GT(bar->height(), 0);
    EXPECT_EQ(game.height(), 481 + bar->height());
}

TEST_F(FormTest, StartersShowCommandAppliesToTheFirstWindowOnly)
{
    setenv(host::kShowEnv, "2", 1);  // minimized, as the uninstaller starts the purger
    // The application from SetUp() was made before the variable was set, so another is made with
    // it in place.
    makeApp();
    CountingForm first;
    CountingForm second;
    // The first window to be shown takes the command from the application, which leaves the second
    // with its designed state.
    first.Show();
    second.Show();
    EXPECT_TRUE(first.isMinimized());
    EXPECT_FALSE(second.isMinimized());
    // A window shown minimized is still activated, so the work of its activation runs.
    spinUntil([&] { return first.activations == 1; });
    // setVisible() queues this activation, so it needs a turn of the event loop. Should the window
    // system activate the window too, becameActive() finds it already recorded and does not count
    // twice.
    EXPECT_EQ(first.activations, 1);
}
