// Screen changes of the game program: the transition table, help, the close refusals.
#include "game/shell/shell_testsupport.h"

#include "media/audiodevice.h"
#include "platform/winpath.h"
#include "toolkit/effectlabel.h"
#include "toolkit/helpviewer.h"
#include "toolkit/image.h"
#include "toolkit/radiogroup.h"
#include "toolkit/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>

using namespace brikx;
using namespace brikx::test;
using Mode = MediaPlayer::Mode;

// start() shows the main menu but leaves out the deferred part of start-up, so options() below
// makes the Options window on demand, from settings the program has already read.
TEST_F(ShellTest, StartUpLoadsTheSettingsAndPlaysTheMenuMusic)
{
    seedInstallTree(m_prefix);
    Program& p = start();
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
    EXPECT_EQ(p.visible(), "M");
    EXPECT_EQ(p.mainMenu->windowTitle(), "ORVEL");
    EXPECT_EQ(p.options()->musicChoice->itemIndex(), 0);
    EXPECT_EQ(p.options()->soundChoice->itemIndex(), 0);
    EXPECT_EQ(p.options()->blockSetList->count(), 4);
    EXPECT_EQ(p.options()->blockSetList->currentText(), "Set 1");
    EXPECT_EQ(p.options()->trackField->text(), "C:\\Brikx\\midi\\orvel1.mid");
    EXPECT_EQ(p.model.playerBlockSet(0), 0);
    EXPECT_EQ(p.model.playerBlockSet(1), 0);
    // Pictures follow the seeded letters a to g: index 0 is a (22 x 33), index 2 is c (22 x 22)
    // and index 3 is d (11 x 44), the upright sizes written for rotation 1.
    EXPECT_EQ(p.options()->previewPictures[0]->size(), QSize(22, 33));
    EXPECT_EQ(p.options()->previewPictures[2]->size(), QSize(22, 22));
    EXPECT_EQ(p.options()->previewPictures[3]->size(), QSize(11, 44));
    EXPECT_EQ(p.music().fileName(), installedFile("\\midi\\intro.mid"));
    EXPECT_EQ(p.music().mode(), Mode::Playing);
    EXPECT_TRUE(p.optionsCore->effectPlayer().isOpen());
    EXPECT_EQ(p.optionsCore->effectPlayer().fileName(), installedFile("\\waves\\move.wav"));
}

// Start-up makes the main menu alone; the other windows come when first shown (every test here
// that opens one makes it so) or, in the program, once the main menu has been drawn, or hidden
// before it could be (as a network match opened from the command line hides it).
TEST_F(ShellTest, HiddenWindowsAreMadeOnceTheMainMenuIsDrawn)
{
    seedInstallTree(m_prefix);
    // Built by hand instead of through start(), because finishStartUpOnceShown() has to be called
    // before the menu is shown.
    m_program = std::make_unique<Program>(m_app);
    Program& p = *m_program;
    p.finishStartUpOnceShown();
    p.mainMenu->Show();
    EXPECT_TRUE(p.madeWindows().empty()) << "nothing but the main menu before it is drawn";
    ASSERT_TRUE(spinUntil([&] { return p.madeWindows().size() == 4; }));
    // The accessors are called only after the wait, since they make a missing window themselves
    // and would hide whether start-up had made it.
    const std::vector<Form*> order = {p.credits(), p.options(), p.gameWindow(), p.handicap()};
    EXPECT_EQ(p.madeWindows(), order);
    EXPECT_EQ(p.visible(), "M");
    EXPECT_EQ(p.options()->blockSetList->count(), 4) << "made from what start-up read";
    EXPECT_EQ(p.options()->previewPictures[3]->size(), QSize(11, 44));
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
}

TEST_F(ShellTest, AMainMenuHiddenBeforeItIsDrawnEndsStartUpToo)
{
    seedInstallTree(m_prefix);
    m_program = std::make_unique<Program>(m_app);
    Program& p = *m_program;
    p.finishStartUpOnceShown();
    p.mainMenu->Show();
    // The test spins no events between showing the menu and hiding it, so hiding has to start the
    // rest of the work. The game window shown here is one of the four awaited.
    p.showGameWindow();
    p.mainMenu->Hide();
    EXPECT_TRUE(spinUntil([&] { return p.madeWindows().size() == 4; }));
}

// The steps of the windows not made yet still run at start-up in their places: Options' create
// step (after the main menu is made), then the main menu's show step.
TEST_F(ShellTest, StartUpErrorsKeepTheirOrderWithoutTheHiddenWindows)
{
    seedInstallTree(m_prefix);
    // Two faults are planted for two different steps: the unreadable number stops Options' create
    // step and the missing sound stops the menu's show step, so the order of the boxes gives the
    // order of the steps.
    setValue("setnumber", "four");
    fs::remove(m_prefix.hostC("Brikx/waves/move.wav"));
    Program& p = start();
    EXPECT_EQ(m_boxes, (std::vector<std::string>{"'four' is not a valid integer value.",
                                                 "The file 'C:\\Brikx\\waves\\move.wav' was not found."}));
    EXPECT_TRUE(p.madeWindows().empty());
    EXPECT_TRUE(p.music().isOpen()) << "the track opened before the sound failed";
    EXPECT_NE(p.music().mode(), Mode::Playing) << "the rest of the menu's show step was abandoned: no music";
    EXPECT_TRUE(p.optionsCore->previewPictures()[0].isNull()) << "nor was the preview loaded";

    // The second half shows what opening Options repeats. Its window is made now with an empty
    // list, yet the number is not reported again; the sound is, because the show step tries the
    // file once more.
    m_boxes.clear();
    p.mainMenu->optionsButton->clicked();
    EXPECT_EQ(p.visible(), "O");
    EXPECT_EQ(p.options()->blockSetList->count(), 0);
    EXPECT_EQ(m_boxes, (std::vector<std::string>{"The file 'C:\\Brikx\\waves\\move.wav' was not found."}));
}

// The program opens the sound device once the main menu is on screen: the files start-up reads
// are checked before, in their order and with their boxes, and the device's errors come after.
struct StartUpCase {
    const char* name;
    const char* missing;  // a file of the install tree, or null
    bool device;
    // Boxes expected right after Show() returns, then those added once events run; the recorder is
    // cleared in between, so a box counts for one list only.
    std::vector<std::string> beforeShown, afterShown;
    bool musicPlays;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print a failed case
// by name instead of dumping its bytes.
void PrintTo(const StartUpCase& c, std::ostream* out) { *out << c.name; }

class StartUpOrderTest : public ShellTest, public ::testing::WithParamInterface<StartUpCase> {
protected:
    // The refusal is set through a free function, outside the program object, so it is lifted
    // here, which also happens after a fatal assertion has ended the test early.
    ~StartUpOrderTest() override { audio::refuseForTests(""); }
};

// Contains the reason "none in this test" that the test hands to refuseForTests(), so the two
// texts have to change together.
const std::string kNoDevice = "The sound device cannot be opened: none in this test.";

// With the device refused there is one box, although the music and the effect player both need it:
// the first failure ends the opening. A missing picture does not cost the menu its music, as the
// last case shows, while a missing menu tune still leaves a player waiting for the device.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpOrderTest,
    ::testing::Values(
        StartUpCase{"AllThere", nullptr, true, {}, {}, true},
        StartUpCase{"NoDevice", nullptr, false, {}, {kNoDevice}, false},
        StartUpCase{"MissingPictureNoDevice", "Brikx/blocs/0a1.bmp", false,
                    {"Cannot open file C:\\Brikx\\blocs\\0a1.bmp."}, {kNoDevice}, false},
        StartUpCase{"MissingMenuTuneNoDevice", "Brikx/midi/intro.mid", false,
                    {"The file 'C:\\Brikx\\midi\\intro.mid' was not found."}, {kNoDevice}, false},
        // The show step ends at the track: no player waits for the device.
        StartUpCase{"MissingTrackNoDevice", "Brikx/midi/orvel1.mid", false,
                    {"The file 'C:\\Brikx\\midi\\orvel1.mid' was not found."}, {}, false},
        StartUpCase{"MissingPicture", "Brikx/blocs/0a1.bmp", true, {"Cannot open file C:\\Brikx\\blocs\\0a1.bmp."},
                    {}, false}),
    [](const ::testing::TestParamInfo<StartUpCase>& param) { return std::string(param.param.name); });

TEST_P(StartUpOrderTest, FilesAreCheckedBeforeTheSoundDeviceOpens)
{
    const StartUpCase& c = GetParam();
    seedInstallTree(m_prefix);
    if (c.missing)
        fs::remove(m_prefix.hostC(c.missing));
    audio::refuseForTests(c.device ? "" : "none in this test");
    m_program = std::make_unique<Program>(m_app);
    Program& p = *m_program;
    p.finishStartUpOnceShown();
    p.mainMenu->Show();
    EXPECT_EQ(m_boxes, c.beforeShown) << "before the menu is drawn";
    m_boxes.clear();
    ASSERT_TRUE(spinUntil([&] { return p.madeWindows().size() == 4; }));
    EXPECT_EQ(m_boxes, c.afterShown) << "once it is drawn";
    EXPECT_EQ(p.music().mode() == Mode::Playing, c.musicPlays);
    if (c.musicPlays) {
        EXPECT_EQ(p.music().fileName(), installedFile("\\midi\\intro.mid"));
        EXPECT_TRUE(spinUntil([&] { return p.music().position() > 0; })) << "the menu music sounds";
        EXPECT_TRUE(p.optionsCore->effectPlayer().isOpen());
    }
    if (!c.device) {
        EXPECT_FALSE(p.music().isOpen()) << "a player whose device failed is not open";
        EXPECT_FALSE(p.optionsCore->effectPlayer().isOpen()) << "nor is one whose turn never came";
    }
}

// Each screen change from its window, with what the change leaves behind.
TEST_F(ShellTest, TransitionTable)
{
    seedInstallTree(m_prefix);
    Program& p = start();
    struct Row {
        const char* action;
        std::function<void()> act;
        const char* visible;
        std::string musicFile;  // empty: the music player is not playing
    };
    const std::string intro = installedFile("\\midi\\intro.mid");
    const std::string credits = installedFile("\\midi\\credits.mid");
    // One program runs through the rows in turn, so each row starts on the screen the one before
    // it left, and Quit has to stay last because it ends the application. The lambdas ask for a
    // window only when run, so building the table makes none.
    const std::vector<Row> rows = {
        {"main menu Credits", [&] { p.mainMenu->creditsButton->clicked(); }, "C", credits},
        {"Credits Back to Main Menu", [&] { p.credits()->mainMenuButton->clicked(); }, "M", intro},
        {"main menu Options", [&] { p.mainMenu->optionsButton->clicked(); }, "O", ""},
        {"Options Back to Main Menu", [&] { p.options()->mainMenuButton->clicked(); }, "M", intro},
        {"main menu Start", [&] { p.mainMenu->startButton->clicked(); }, "G", ""},
        {"game window Options", [&] { p.gameWindow()->optionsItem->trigger(); }, "O", ""},
        {"Options Go to Game", [&] { p.options()->goToGameButton->clicked(); }, "G", ""},
        {"game window Exit", [&] { p.gameWindow()->exitItem->trigger(); }, "M", intro},
        {"main menu Help", [&] { p.mainMenu->helpButton->clicked(); }, "M", intro},
        {"main menu Quit", [&] { p.mainMenu->quitButton->clicked(); }, "", ""},
    };
    for (const Row& row : rows) {
        row.act();
        EXPECT_EQ(p.visible(), row.visible) << row.action;
        if (row.musicFile.empty()) {
            EXPECT_NE(p.music().mode(), Mode::Playing) << row.action;
        } else {
            EXPECT_EQ(p.music().mode(), Mode::Playing) << row.action;
            EXPECT_EQ(p.music().fileName(), row.musicFile) << row.action;
            EXPECT_LT(p.music().position(), 300) << row.action << ": the music starts from its beginning";
        }
    }
    EXPECT_TRUE(m_app.terminated());
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
    ASSERT_NE(m_app.helpViewer(), nullptr);
    EXPECT_TRUE(m_app.helpViewer()->currentSource().toString().endsWith("brikx.hlp"));
}

TEST_F(ShellTest, ArrowKeysAndEnterPressTheMainMenusButtons)
{
    seedInstallTree(m_prefix);
    Program& p = start();
    auto press = [&](int key) {
        // Sent straight to the form and handled before sendEvent() returns, so the test needs
        // neither keyboard focus nor the event loop.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(p.mainMenu, &event);
    };
    press(Qt::Key_Return);
    EXPECT_EQ(p.visible(), "M") << "no button reached yet";
    press(Qt::Key_Right);
    EXPECT_EQ(p.mainMenu->currentButton(), 0);
    // Right and Down step forward, Left and Up step back: from 0 to 1 and 2 here, then 1, 0 and
    // round to 4, the last of the five.
    press(Qt::Key_Down);
    press(Qt::Key_Right);
    EXPECT_EQ(p.mainMenu->currentButton(), 2);
    press(Qt::Key_Left);
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    EXPECT_EQ(p.mainMenu->currentButton(), 4) << "round the ends";
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    press(Qt::Key_Enter);
    EXPECT_EQ(p.visible(), "O") << "Options pressed";
    p.options()->mainMenuButton->clicked();
    // The selection outlives the trip to Options: it is still 1, so one step back lands on 0,
    // Start.
    press(Qt::Key_Left);
    press(Qt::Key_Return);
    EXPECT_EQ(p.visible(), "G") << "Start pressed";
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
}

TEST_F(ShellTest, EveryWindowRefusesToClose)
{
    seedInstallTree(m_prefix);
    Program& p = start();
    const std::vector<std::pair<const char*, Form*>> windows = {
        {"main menu", p.mainMenu}, {"Credits", p.credits()}, {"Options", p.options()}, {"game window", p.gameWindow()}};
    for (const auto& [name, window] : windows) {
        // Shown first, as a hidden window would fail the visibility checks whether or not it
        // refused to close.
        window->Show();
        window->Close();
        EXPECT_TRUE(window->isVisible()) << name << ": Close";
        // The close box and Alt+F4 reach the window as a close event.
        test::pressCloseBox(*window);
        EXPECT_TRUE(window->isVisible()) << name << ": close box";
    }
    EXPECT_FALSE(m_app.terminated());
}

TEST_F(ShellTest, TrackThatCannotOpenIsReportedOnceAndTheMenuStaysSilent)
{
    seedInstallTree(m_prefix);
    fs::remove(m_prefix.hostC("Brikx/midi/orvel1.mid"));
    Program& p = start();
    // The boxes are not cleared after this, so the later count of 1 proves that opening Credits
    // added none.
    ASSERT_EQ(m_boxes, (std::vector<std::string>{"The file 'C:\\Brikx\\midi\\orvel1.mid' was not found."}));
    EXPECT_EQ(p.visible(), "M");
    EXPECT_FALSE(p.music().isOpen()) << "no menu music";
    EXPECT_EQ(p.options()->blockSetList->currentIndex(), 0) << "the controls were filled before the media calls";
    EXPECT_EQ(p.model.playerBlockSet(0), 0);

    // Leaving the silent menu stops nothing and reports nothing more; Credits plays its music.
    p.mainMenu->creditsButton->clicked();
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(p.music().mode(), Mode::Playing);
    EXPECT_EQ(value("bloc"), "0");
    EXPECT_EQ(value("init"), "ATZ") << "a failed show step must not let stale controls be saved";
}

TEST_F(ShellTest, SetNumberThatIsNotANumberLeavesTheListEmptyAndStartUpGoesOn)
{
    seedInstallTree(m_prefix);
    setValue("setnumber", "four");
    Program& p = start();
    ASSERT_GE(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], "'four' is not a valid integer value.");
    EXPECT_EQ(p.options()->blockSetList->count(), 0);
    EXPECT_EQ(p.visible(), "M") << "every window was created and the menu shown";
    // No set can be selected: the preview asks for the files of set -1.
    ASSERT_EQ(m_boxes.size(), 2u);
    // File names are set, letter, rotation: set -1, letter a, rotation 1 gives -1a1.bmp. One box
    // stands for the whole preview, as the loading ends at the first file that fails.
    EXPECT_EQ(m_boxes[1], "Cannot open file C:\\Brikx\\blocs\\-1a1.bmp.");
}

// "setnumber" up to the cap lists every set as before; above it one box names the value and
// the list stays empty, without a loop of that size at start-up.
class SetNumberCap : public ShellTest, public ::testing::WithParamInterface<std::pair<const char*, int>> {};

TEST_P(SetNumberCap, ListsUpToTheCapAndNamesAValueAboveIt)
{
    const auto [stored, listed] = GetParam();
    seedInstallTree(m_prefix);
    setValue("setnumber", stored);
    Program& p = start();
    EXPECT_EQ(p.options()->blockSetList->count(), listed);
    EXPECT_EQ(p.model.setCount(), listed);
    EXPECT_EQ(p.visible(), "M") << "start-up goes on";
    // Only four sets have pictures on disk, so an empty box list at 1000 also shows that start-up
    // does not ask for the pictures of every set listed.
    if (listed > 0) {
        EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
    } else {
        ASSERT_FALSE(m_boxes.empty());
        // Only the first box is compared, because with an empty list the preview's failure can
        // follow it.
        EXPECT_EQ(m_boxes[0], std::string("The settings name ") + stored + " block sets; the game lists at most 1000.");
    }
}

// 1000 and 1001 lie on either side of the cap; 2147483647 is the largest 32-bit signed integer, so
// it still reads as a number and meets the cap, not the integer error.
INSTANTIATE_TEST_SUITE_P(ShellTest, SetNumberCap,
                         ::testing::Values(std::pair<const char*, int>{"1000", 1000}, std::pair<const char*, int>{"1001", 0},
                                           std::pair<const char*, int>{"2147483647", 0}));

TEST_F(ShellTest, HelpWithAMissingInstallDirectoryRaisesNothing)
{
    seedInstallTree(m_prefix);
    Program& p = start();
    const std::string before = winpath::currentDirectory();
    // Changed after start-up, so the program is first made from a whole install tree. The trip to
    // Options and back then runs the show steps against the missing directory, and the boxes they
    // raise are cleared before Help is pressed.
    setValue("directory", "\\Gone");
    p.mainMenu->optionsButton->clicked();
    p.options()->mainMenuButton->clicked();
    m_boxes.clear();
    p.mainMenu->helpButton->clicked();
    // Help makes the install directory current when it can; with that directory gone, the current
    // one has to stay as it was.
    EXPECT_EQ(winpath::currentDirectory(), before);
    ASSERT_NE(m_app.helpViewer(), nullptr) << "the viewer was asked all the same";
    for (const std::string& box : m_boxes)
        EXPECT_EQ(box.find("brikx.hlp"), std::string::npos) << box;
}
