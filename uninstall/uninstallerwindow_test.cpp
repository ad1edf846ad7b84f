#include "uninstall/uninstallerwindow.h"

#include "platform/registry.h"
#include "toolkit/application.h"
#include "toolkit/testsupport.h"
#include "uninstall/uninstall_testsupport.h"

#include <QCloseEvent>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;
using namespace brikx;
using brikx::uninstall::UninstallerWindow;

namespace {

const QString kDir = QString::fromUtf8(test::FakeInstallation::kInstallDir);

// Screenshots go beside the tests' build folder, whatever the current directory is by then.
QString screenshotPath(const char* name)
{
    // BRIKX_BIN has to be set in the environment, because the path is built from it and the
    // sibling folder uninstall.
    return QString::fromUtf8(std::getenv("BRIKX_BIN")) + QStringLiteral("/../uninstall/") + QString::fromUtf8(name);
}

// Pixels of exactly COLOR inside WIDGET's place in the window's picture.
int pixelsOf(const QImage& image, const QWidget* widget, const QColor& color)
{
    // The label's position is translated to window coordinates: the first status line lies at (8,
    // 8) in a panel at (4, 4), so its area starts at (12, 12). This matches the picture's pixels
    // only at a device pixel ratio of 1.
    const QRect area(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    int count = 0;
    // QRect's bottom and right are the last row and column inside the area, hence the inclusive
    // bounds. Blended pixels at the edges of letters do not match exactly and are not counted, so
    // callers ask for more than 20 rather than an exact number.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y) == color;
    return count;
}

// Every text a label had when it was painted: the steps repaint without the message loop.
class PaintedTexts : public QObject {
public:
    explicit PaintedTexts(QLabel* label) : m_label(label) { label->installEventFilter(this); }
    QStringList texts;

protected:
    // The filter sees the paint event before the label does, when text() already holds the new
    // text. Repeated paints of one text are recorded once, but a text that returns after another
    // is recorded again. Returning false lets the label paint as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::Paint
            && (texts.isEmpty() || texts.back() != m_label->text()))
            texts << m_label->text();
        return false;
    }

private:
    QLabel* m_label;
};

class UninstallWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ensureApp();
        // These are static so that argc and argv outlive the Application that is given them.
        static int argc = 1;
        static char name[] = "uninstaller_test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<Application>(argc, argv);
        m_app->setTitle(QStringLiteral("Brikx Uninstaller"));
        // Errors are gathered here because a modal box would hold up the test until someone closed
        // it.
        m_app->setErrorBox([this](const QString&, const QString& text) { m_errors << text; });
        m_window = m_app->createForm<UninstallerWindow>();
        // The tests' program does not lie in the installation it uninstalls.
        m_window->programFolder = test::FakeInstallation::kInstallDir;
        m_window->Show();
        // Keyboard focus is only reported in an active window, so the tests begin once this one is
        // active.
        ASSERT_TRUE(test::spinUntil([this] { return Form::activeForm() == m_window; }));
    }
    void TearDown() override
    {
        // The application has to go here: m_errors is declared after m_app and would be destroyed
        // before it, leaving the error handler with a dangling reference.
        m_app.reset();
        fs::current_path(m_savedDirectory);
    }

    // The program ends through the quit request it posted: the message loop returns 0.
    void expectQuitPosted()
    {
        EXPECT_TRUE(m_app->terminated());
        // If no quit request was posted, run would never return. After five seconds the timer ends
        // the loop with 7, which fails the comparison with 0 instead of hanging the test.
        QTimer safetyNet;
        safetyNet.setSingleShot(true);
        QObject::connect(&safetyNet, &QTimer::timeout, [] { QApplication::exit(7); });
        safetyNet.start(5000);
        EXPECT_EQ(m_app->run(), 0);
    }

    bool purgerStarted(std::size_t times)
    {
        // The purger is a separate process that nobody waits for, so its notes are polled. More
        // starts than asked for also satisfy this; a test that cares about the exact number pumps
        // events a little longer and then compares.
        return test::spinUntil([&] { return m_install.purgerStartLines().size() >= times; });
    }

    // The order of these members matters: the current directory is saved before the prefix is set
    // up, and m_install keeps a reference to m_prefix, which must therefore be built before it and
    // destroyed after it.
    fs::path m_savedDirectory = fs::current_path();
    test::TempPrefix m_prefix;
    test::FakeInstallation m_install{m_prefix};
    std::unique_ptr<Application> m_app;
    UninstallerWindow* m_window = nullptr;
    QStringList m_errors;
};

}  // namespace

TEST_F(UninstallWindowTest, OpensWithFourBlackStepsAndStart)
{
    EXPECT_EQ(m_window->windowTitle(), "Brikx Uninstaller");
    EXPECT_EQ(m_window->size(), QSize(454, 161));
    EXPECT_EQ(m_window->startButton->geometry(), QRect(4, 132, 445, 25));
    EXPECT_EQ(m_window->exitButton->geometry(), QRect(4, 132, 445, 25));
    EXPECT_TRUE(m_window->startButton->isVisible());
    EXPECT_FALSE(m_window->exitButton->isVisible());
    EXPECT_TRUE(m_window->startButton->hasFocus());
    EXPECT_EQ(m_window->statusPanel->geometry(), QRect(4, 4, 445, 121));
    const std::pair<QLabel*, QString> steps[] = {
        {m_window->linksStatus, "1. Remove link from Programs folder"},
        {m_window->registryStatus, "2. Remove registry entries"},
        {m_window->filesStatus, "3. Delete files"},
        {m_window->entryStatus, "4. Delete \"Add/Remove Programs\" entry"},
    };
    const QImage shot = m_window->grab().toImage();
    int top = 8;
    for (const auto& [label, text] : steps) {
        EXPECT_EQ(label->text(), text);
        EXPECT_EQ(label->pos(), QPoint(8, top));
        EXPECT_GT(pixelsOf(shot, label, Qt::black), 20) << text.toStdString();
        // The lines are 28 pixels apart, giving tops of 8, 36, 64 and 92.
        top += 28;
    }
    EXPECT_TRUE(shot.save(screenshotPath("uninstall_start.png")));
}

TEST_F(UninstallWindowTest, StartRunsTheFourStepsAndTurnsThemGreen)
{
    // Installed before the click, because the whole run happens inside click() and the progress
    // texts are gone when it returns.
    PaintedTexts painted(m_window->filesStatus);
    m_window->startButton->click();
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('|').toStdString();

    const std::pair<QLabel*, QString> steps[] = {
        {m_window->linksStatus, "1. Link removed from start menu!"},
        {m_window->registryStatus, "2. Registry entries successfully removed"},
        {m_window->filesStatus, "3. Files deleted successfully"},
        {m_window->entryStatus, "4. \"Add/Remove Programs\" entry deleted"},
    };
    const QImage shot = m_window->grab().toImage();
    EXPECT_TRUE(shot.save(screenshotPath("uninstall_done.png")));
    for (const auto& [label, text] : steps) {
        EXPECT_EQ(label->text(), text);
        EXPECT_GT(pixelsOf(shot, label, UninstallerWindow::kSucceeded), 20) << text.toStdString();
        // No black pixel may remain, which shows that the whole text was recoloured and not just
        // part of it.
        EXPECT_EQ(pixelsOf(shot, label, Qt::black), 0) << text.toStdString();
    }
    EXPECT_FALSE(m_window->startButton->isVisible());
    EXPECT_TRUE(m_window->exitButton->isVisible());
    EXPECT_TRUE(m_window->uninstallDone);

    // Each file was shown as it went, between the first status and the last.
    painted.texts.removeAll("3. Delete files");
    QStringList expected;
    for (const std::string& name : test::FakeInstallation::packageFiles())
        expected << "3. Deleting file: " + kDir + "\\" + QString::fromStdString(name);
    // Eight package files and this closing text make nine entries. Brikx.gid and the log are
    // deleted as well, as the empty directory below shows, but they get no progress text.
    expected << "3. Files deleted successfully";
    EXPECT_EQ(painted.texts, expected);

    // What the installation left is gone but for the directory, which is the purger's.
    EXPECT_TRUE(fs::is_empty(m_install.hostDir()));
    EXPECT_FALSE(fs::exists(m_install.hostLink(names::kGameLink)));
    EXPECT_FALSE(fs::exists(m_prefix.hostC("Windows/startButton Menu/Programs/Orvel")));
    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    EXPECT_FALSE(reg.keyExists(names::kSettingsKey));
    EXPECT_FALSE(reg.keyExists(names::kUninstallKey));
    EXPECT_TRUE(fs::exists(m_prefix.hostC("Windows/Purger.exe")));
    EXPECT_EQ(m_window->purgerLauncher.commandLine(), "Purger.exe \"" + kDir.toStdString() + "\\Uninstall.exe\"");
    // The run only prepares the launcher; nothing starts before the user leaves.
    EXPECT_TRUE(m_install.purgerStartLines().empty());
}

TEST_F(UninstallWindowTest, AnEmptyLastLineShowsTheDirectoryItselfAsLastProgress)
{
    // The log ends with an empty name after two real ones. Joined to the directory it gives just
    // the directory and a trailing backslash, which is the text expected before the final status.
    m_install.setLog("Brikxgame.exe\r\nmidi\\orvel1.mid\r\n\r\n");
    PaintedTexts painted(m_window->filesStatus);
    m_window->startButton->click();
    ASSERT_GE(painted.texts.size(), 2);
    EXPECT_EQ(painted.texts[painted.texts.size() - 2], "3. Deleting file: " + kDir + "\\");
    EXPECT_EQ(m_window->filesStatus->text(), "3. Files deleted successfully");
}

TEST_F(UninstallWindowTest, MissingLinksAndLogShowRedAndTheRunStillEnds)
{
    // One missing link is enough to turn the step red, yet the other link must still be removed,
    // as checked further down.
    fs::remove(m_install.hostLink(names::kUninstallLink));
    fs::remove(m_install.host("Brikx.log"));
    m_window->startButton->click();
    EXPECT_TRUE(m_errors.isEmpty());
    const QImage shot = m_window->grab().toImage();
    EXPECT_TRUE(shot.save(screenshotPath("uninstall_red.png")));
    EXPECT_EQ(m_window->linksStatus->text(), "1. Link could not be removed from start menu");
    EXPECT_GT(pixelsOf(shot, m_window->linksStatus, UninstallerWindow::kFailed), 20);
    EXPECT_EQ(m_window->filesStatus->text(), "3. Files could not be removed: log file is missing or corrupt!");
    EXPECT_GT(pixelsOf(shot, m_window->filesStatus, UninstallerWindow::kFailed), 20);
    EXPECT_GT(pixelsOf(shot, m_window->entryStatus, UninstallerWindow::kSucceeded), 20);
    EXPECT_FALSE(fs::exists(m_install.hostLink(names::kGameLink)));
    // Without the log there is no list to work from, so the installed files stay.
    EXPECT_TRUE(fs::exists(m_install.host("Brikxgame.exe")));
    EXPECT_TRUE(m_window->exitButton->isVisible());
    EXPECT_TRUE(m_window->uninstallDone);
}

TEST_F(UninstallWindowTest, AFailureAfterTheSettingsKeyIsGoneLeavesASecondRunAbleToFinish)
{
    // The Windows directory refuses the purger's copy.
    fs::create_directories(m_prefix.hostC("Windows/Purger.exe"));
    // A directory stands where the copy should go, so copyPurger throws after step two has already
    // removed the settings key.
    m_window->startButton->click();
    EXPECT_EQ(m_errors, QStringList{"File access denied."});
    EXPECT_EQ(m_window->registryStatus->text(), "2. Registry entries successfully removed");
    EXPECT_EQ(m_window->filesStatus->text(), "3. Delete files");
    EXPECT_TRUE(m_window->startButton->isVisible());
    EXPECT_FALSE(m_window->exitButton->isVisible());
    EXPECT_FALSE(m_window->uninstallDone);
    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    // This is the condition the second run has to cope with: the install directory must be found
    // without the settings key.
    ASSERT_FALSE(reg.keyExists(names::kSettingsKey));

    // The obstacle is an empty directory, which fs::remove can delete like a file.
    fs::remove(m_prefix.hostC("Windows/Purger.exe"));
    m_window->startButton->click();
    // The count is still that of the first run, so the second added no error.
    EXPECT_EQ(m_errors.size(), 1);
    EXPECT_EQ(m_window->filesStatus->text(), "3. Files deleted successfully");
    EXPECT_TRUE(fs::is_empty(m_install.hostDir()));
    EXPECT_FALSE(reg.keyExists(names::kUninstallKey));
    EXPECT_TRUE(m_window->uninstallDone);
    EXPECT_EQ(m_window->purgerLauncher.ExeParams().size(), 1u);
}

TEST_F(UninstallWindowTest, ARegisteredFolderThatIsNotItsOwnIsRefusedBeforeAnythingGoes)
{
    // The registry names another folder holding a log of its own, as a hostile edit would.
    fs::create_directories(m_prefix.hostC("Other"));
    // The log lists both files written below, so a run that accepted this folder would delete
    // them.
    std::ofstream(m_prefix.hostC("Other/Brikx.log"), std::ios::binary) << "keep.txt\r\nUninstall.exe\r\n";
    std::ofstream(m_prefix.hostC("Other/keep.txt")) << "a file of the user";
    std::ofstream(m_prefix.hostC("Other/Uninstall.exe")) << "another program";
    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    reg.openKey(names::kSettingsKey, false);
    // Only the directory value changes. The drive value is still C:, which makes the registered
    // folder C:\Other.
    reg.writeString(names::kDirectory, "\\Other");
    reg.closeKey();

    m_window->startButton->click();
    EXPECT_EQ(m_errors, QStringList{"Brikx is registered in C:\\Other, but this uninstaller runs from "
                                    + kDir + ": nothing was removed."});
    // The check comes before the first setStatus, so even the text announcing step one must not
    // appear.
    EXPECT_EQ(m_window->linksStatus->text(), "1. Remove link from Programs folder");
    EXPECT_EQ(m_window->registryStatus->text(), "2. Remove registry entries");
    EXPECT_TRUE(m_window->startButton->isVisible());
    EXPECT_FALSE(m_window->uninstallDone);
    EXPECT_TRUE(fs::exists(m_prefix.hostC("Other/keep.txt")));
    EXPECT_TRUE(fs::exists(m_install.hostLink(names::kGameLink)));
    EXPECT_TRUE(fs::exists(m_install.host("Brikxgame.exe")));
    EXPECT_TRUE(reg.keyExists(names::kSettingsKey));
    EXPECT_TRUE(reg.keyExists(names::kUninstallKey));
    // The parameter is set only after the check, so an empty list shows that the run never got as
    // far as preparing the purger.
    EXPECT_TRUE(m_window->purgerLauncher.ExeParams().empty());
}

TEST_F(UninstallWindowTest, ExitStartsThePurgerOnceAndEnds)
{
    m_window->startButton->click();
    m_window->exitButton->click();
    expectQuitPosted();
    ASSERT_TRUE(purgerStarted(1));
    // A second start would arrive late, so it is given 200 ms to show up before the exact
    // comparison.
    test::pumpEvents(200);
    EXPECT_EQ(m_install.purgerStartLines(), std::vector<std::string>{kDir.toStdString() + "\\Uninstall.exe"});
    EXPECT_EQ(m_window->purgerLauncher.ExePath(), "C:\\Windows");
    EXPECT_TRUE(m_errors.isEmpty());
}

TEST_F(UninstallWindowTest, TheCloseBoxAfterARunStartsThePurgerAsExitDoes)
{
    m_window->startButton->click();
    QCloseEvent close;
    // sendEvent delivers the event directly, so FormClose has run by the time it returns.
    QApplication::sendEvent(m_window, &close);
    expectQuitPosted();
    ASSERT_TRUE(purgerStarted(1));
    test::pumpEvents(200);
    EXPECT_EQ(m_install.purgerStartLines().size(), 1u);
}

TEST_F(UninstallWindowTest, TheCloseBoxBeforeARunEndsWithNothingStarted)
{
    QCloseEvent close;
    QApplication::sendEvent(m_window, &close);
    expectQuitPosted();
    test::pumpEvents(200);
    // uninstallDone is still false here, so FormClose does not go through leave.
    EXPECT_TRUE(m_install.purgerStartLines().empty());
    EXPECT_TRUE(fs::exists(m_install.host("Brikxgame.exe")));
}

TEST_F(UninstallWindowTest, APurgerThatCannotStartIsReportedInFrenchAndExitStays)
{
    m_window->startButton->click();
    const fs::path copy = m_prefix.hostC("Windows/Purger.exe");
    const fs::path aside = m_prefix.root() / "purger-aside";
    // With the copy moved away the launcher finds no program to start, while its path and
    // parameter stay set for the later attempt.
    fs::rename(copy, aside);
    m_window->exitButton->click();
    EXPECT_EQ(m_errors, QStringList{QString::fromUtf8("Fichier non trouv\u00e9.")});
    // The failed start threw before terminate could be called, so the application is still
    // running.
    EXPECT_FALSE(m_app->terminated());
    EXPECT_TRUE(m_window->exitButton->isVisible());
    EXPECT_TRUE(m_window->uninstallDone);

    // The box as the user sees it, accents and all.
    auto box = Application::makeErrorBox(m_app->title(), m_errors.front());
    // The box is shown without a modal loop, so the test can go on to take its picture.
    box->show();
    EXPECT_TRUE(box->grab().save(screenshotPath("uninstall_purger_error.png")));
    EXPECT_EQ(box->text(), QString::fromUtf8("Fichier non trouv\u00e9."));
    box->hide();

    // Pressed again once the copy is back, it starts the purger.
    fs::rename(aside, copy);
    // The uninstallation is not run again; the launcher still holds what the first run gave it.
    m_window->exitButton->click();
    expectQuitPosted();
    EXPECT_TRUE(purgerStarted(1));
}
