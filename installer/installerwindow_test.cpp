// The installer window's states and handlers, driven headless: the way through the states, the
// target directory as typed, the directory's creation, the joke buttons and the click sound.
#include "installer/installer_testsupport.h"

#include "media/mediaplayer.h"
#include "toolkit/timer.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTimer>

#include <functional>

namespace brikx::test {
namespace {

namespace fs = std::filesystem;
using Controls = std::set<std::string>;

// These sets name the visible controls of each state. Tests compare whole sets, so a control left
// showing by mistake fails them just as a missing one does.
const Controls kMenu = {"chooseDirectory", "viewHelp", "readJoke", "dontClickHere", "exit", "gatekeeper"};
const Controls kChoosing = {"directoryList", "driveSelector", "directoryEdit", "start", "exit", "gatekeeper"};
const Controls kAsking = {"directoryList", "driveSelector", "directoryEdit", "directoryMissing",
                          "createQuestion",  "yes",           "no",            "gatekeeper"};

// The steps build on one another: each starts in the state the previous one left, so their order
// matters.
TEST_F(InstallerTest, StatesFollowTheButtons)
{
    // The parent exists but its Brikx folder does not. Start therefore asks, and yes can later
    // create that one missing level.
    fs::create_directories(hostC("Games"));
    const struct {
        const char* action;
        std::function<void(InstallerTest&)> act;
        Controls visible;
    } steps[] = {
        {"start", [](InstallerTest&) {}, kMenu},
        {"Choose directory", [](InstallerTest& t) { t.window->chooseDirectoryButton->click(); }, kChoosing},
        {"Start on a missing folder", [](InstallerTest& t) {
             t.window->directoryEdit->setText("C:\\Games\\Brikx");
             t.window->startButton->click();
         }, kAsking},
        {"no", [](InstallerTest& t) { t.window->noButton->click(); }, kChoosing},
        {"Start again", [](InstallerTest& t) { t.window->startButton->click(); }, kAsking},
        {"Enter while asking", [](InstallerTest& t) { t.typeTargetAndEnter("C:\\Games\\Brikx"); }, kAsking},
        {"yes, parent missing", [](InstallerTest& t) {
             // Enter makes startClick read the new text into targetDir while the question is still
             // up. C:\Nowhere does not exist, so creating the folder fails, and yes leads back to
             // choosing instead of installing.
             t.typeTargetAndEnter("C:\\Nowhere\\Brikx");
             t.window->yesButton->click();
         }, kChoosing},
    };
    for (const auto& step : steps) {
        step.act(*this);
        EXPECT_EQ(visibleControls(), step.visible) << step.action;
        // The window may give way only after a finished installation, so it has to be visible
        // after every step of the table, the failed creation included.
        EXPECT_TRUE(window->isVisible()) << step.action;
    }

    // yes with a folder that can be made installs, and the window gives way to the backdrop.
    window->directoryEdit->setText("C:\\Games\\Brikx");
    window->startButton->click();
    window->yesButton->click();
    // No error box means that no step failed on the way.
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(backdrop->completionLabel->isVisible());
    EXPECT_EQ(backdrop->completionLabel->text(), "Installation complete! Have fun with Brikx!");
    EXPECT_TRUE(backdrop->endTimer->enabled());
    EXPECT_EQ(backdrop->endTimer->interval(), 3000);
    // Calls the handler directly instead of waiting out the 3000 ms.
    backdrop->endTimerTick();
    EXPECT_TRUE(m_app->terminated());
}

TEST_F(InstallerTest, ChooseDirectoryOffersBrikxOnDriveCAndBrowsingReplacesIt)
{
    fs::create_directories(hostC("Games/Old"));
    window->chooseDirectoryButton->click();
    EXPECT_EQ(window->directoryEdit->text(), "C:\\Brikx");
    EXPECT_EQ(window->directoryList->directory(), "C:\\");
    EXPECT_EQ(window->driveSelector->drive(), 'C');

    // Rows: the root, open, then its folders.
    int games = -1;
    // Looks the row up by path, so the test does not depend on where the list sorts the folder.
    for (int row = 0; row < window->directoryList->count(); ++row)
        if (window->directoryList->pathAt(row) == "C:\\Games")
            games = row;
    ASSERT_GE(games, 0);
    EXPECT_EQ(window->directoryList->pathAt(0), "C:\\");
    window->directoryList->openRow(games);
    EXPECT_EQ(window->directoryEdit->text(), "C:\\Games");
    EXPECT_EQ(window->directoryList->pathAt(window->directoryList->currentDirectoryRow()), "C:\\Games");
    // Opening the root gives the bare "C:\": the Brikx ending is offered by chooseDirectoryClick
    // and not added while browsing.
    window->directoryList->openRow(0);
    EXPECT_EQ(window->directoryEdit->text(), "C:\\");

    // A drive change reaches the edit by way of the list: the selector moves the list, whose
    // change signal sets the text.
    window->driveSelector->pickDrive('Z');
    EXPECT_EQ(window->directoryEdit->text(), "Z:\\");
    EXPECT_EQ(window->directoryList->directory(), "Z:\\");

    // Browsing never moves the directory the package is looked for in.
    ASSERT_TRUE(clickBackdrop());
    // The click activates the window, which rebuilds sourceDir from the directory kept at
    // construction, although the list now stands on Z:\.
    EXPECT_EQ(window->sourceDir, "C:\\dist\\");
}

// Exactly one backslash goes: two at the end leave one, and a lone one leaves an empty target. The
// empty text checks that nothing is taken from an empty string. None of these targets exists, so
// each case ends at the question.
TEST_F(InstallerTest, TargetDirLosesOneTrailingBackslash)
{
    const struct {
        const char* typed;
        const char* target;
    } cases[] = {
        {"D:\\Games\\Brikx\\", "D:\\Games\\Brikx"},
        {"C:\\Games\\Brikx", "C:\\Games\\Brikx"},
        {"C:\\Games\\Brikx\\\\", "C:\\Games\\Brikx\\"},
        {"\\", ""},
        {"", ""},
    };
    window->chooseDirectoryButton->click();
    for (const auto& c : cases) {
        window->directoryEdit->setText(c.typed);
        window->startButton->click();
        EXPECT_EQ(window->targetDir, c.target) << c.typed;
        EXPECT_EQ(visibleControls(), kAsking) << c.typed;
        // Back to choosing, so that the next case starts from the same state.
        window->noButton->click();
    }
}

TEST_F(InstallerTest, RootOfDriveCCountsAsExistingAndInstallsThere)
{
    window->chooseDirectoryButton->click();
    window->startButton->click();  // Dname: C:\Brikx, which does not exist
    window->noButton->click();
    window->directoryList->setDirectory("Z:\\");
    window->directoryList->setDirectory("C:\\");
    EXPECT_EQ(window->directoryEdit->text(), "C:\\");
    window->startButton->click();
    // "C:\" has lost its backslash, yet the bare drive still counts as an existing directory, so
    // the installation starts without the question.
    EXPECT_EQ(window->targetDir, "C:");
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(fs::exists(hostC(names::kGameExe)));
}

// Sets targetDir and calls createTargetDir directly, without the question. The failures cover a
// missing parent, a character Windows forbids in names and an empty target, whose message has two
// spaces because nothing stands between its two halves. The success comes last, since the checks
// after the loop look at the folder it made.
TEST_F(InstallerTest, CreatingTheDirectoryTellsHowItWent)
{
    fs::create_directories(hostC("Games"));
    const struct {
        const char* target;
        bool created;
        const char* status;
    } cases[] = {
        {"C:\\Nowhere\\Brikx", false, "ERROR: C:\\Nowhere\\Brikx could not be created!"},
        {"C:\\Games\\Bad|Name", false, "ERROR: C:\\Games\\Bad|Name could not be created!"},
        {"", false, "ERROR:  could not be created!"},
        {"C:\\Games\\Brikx", true, "Directory created"},
    };
    for (const auto& c : cases) {
        window->targetDir = c.target;
        // dirCreated is checked after every case, and the failures run before it has ever been
        // true.
        window->createTargetDir();
        EXPECT_EQ(window->dirCreated, c.created) << c.target;
        EXPECT_EQ(window->status().toStdString(), c.status) << c.target;
    }
    // The list moved into the new folder, and the edit followed it.
    EXPECT_TRUE(fs::is_directory(hostC("Games/Brikx")));
    EXPECT_EQ(window->directoryList->directory(), "C:\\Games\\Brikx");
    EXPECT_EQ(window->directoryEdit->text(), "C:\\Games\\Brikx");
    // Neither message starts the status timer: they stay until replaced.
    EXPECT_FALSE(window->statusTimer->enabled());
}

TEST_F(InstallerTest, HelpMessageStaysThreeSecondsThenTheTimerKeepsClearing)
{
    window->viewHelpButton->click();
    EXPECT_EQ(window->status(), "First install the game ... the help file is still packed!");
    EXPECT_TRUE(window->statusTimer->enabled());
    EXPECT_EQ(window->statusTimer->interval(), 3000);
    // The handler is called directly to stand for the elapsed interval. It empties the line but
    // does not stop the timer, which is why the timer is still enabled below.
    window->statusTimerTick();
    EXPECT_EQ(window->status(), "");
    EXPECT_TRUE(window->statusTimer->enabled());
    EXPECT_EQ(visibleControls(), kMenu);
}

TEST_F(InstallerTest, ExitAndCloseEndTheProgramAfterTheClick)
{
    // Closing takes the same way out as the exit button: FormClose refuses the close, so the
    // window stays visible, and starts the 300 ms timer.
    test::pressCloseBox(*window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->exitTimer->enabled());
    EXPECT_EQ(window->exitTimer->interval(), 300);
    // Until that timer ticks the program must go on, or the click sound would be cut off.
    EXPECT_FALSE(m_app->terminated());
    window->exitTimerTick();
    EXPECT_TRUE(m_app->terminated());
}

// Here the real timer runs inside a real event loop, unlike in the test above, which calls the
// tick itself.
TEST_F(InstallerTest, ExitWithoutInstallingEndsTheMessageLoop)
{
    window->exitButton->click();
    // The program's own loop, which the posted quit ends (a stand-by ends it with 1 instead).
    QTimer standBy;
    standBy.setSingleShot(true);
    QObject::connect(&standBy, &QTimer::timeout, [] { QApplication::exit(1); });
    // Far longer than the exit timer's 300 ms, so it fires only if the quit never comes; the test
    // then fails with 1 instead of hanging.
    standBy.start(20000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(m_app->terminated());
}

TEST_F(InstallerTest, JokesRunOutAndAReactivationStartsThemAgain)
{
    const char* const jokes[] = {
        "Sorry, we're right out of jokes!", "No really! We got no joke for ya!",
        "Now look: this is an installer! Nothing more!!", "Listen fella ... ya're gettin' on me nerves, ok?",
        "If you don't stop this soon I'll ...", "Hell, this suxx!", "Stop this, please!!", "PLEASE STOP!!",
        "STOP IT!!! NOW!!!!", "Aaaaaaargh!!", "... <sigh> ...", "...",
    };
    // Twelve clicks show twelve texts and take the counter from 0 to 12.
    for (const char* joke : jokes) {
        window->readJokeButton->click();
        EXPECT_EQ(window->status(), joke);
    }
    window->readJokeButton->click();  // the 13th empties the line at once
    EXPECT_EQ(window->status(), "");
    EXPECT_EQ(window->jokeCount, 13);
    // A marker text: if a further click wrote anything to the line, even an empty text, the marker
    // would be gone.
    window->statusLine->setText("something else");
    for (int click = 14; click <= 16; ++click) {
        // Switched off before each click, so that finding it enabled afterwards proves this very
        // click started it.
        window->statusTimer->setEnabled(false);
        window->readJokeButton->click();
        EXPECT_EQ(window->status(), "something else") << click;
        EXPECT_EQ(window->jokeCount, 13) << click;
        EXPECT_TRUE(window->statusTimer->enabled()) << click;
    }

    // Five jokes, a click on the backdrop, and the jokes start over.
    window->statusTimerTick();
    for (int i = 0; i < 5; ++i)
        window->readJokeButton->click();
    ASSERT_TRUE(clickBackdrop());
    // The activation has put the counter, which was held at 13, back to 0.
    EXPECT_EQ(window->jokeCount, 0);
    window->readJokeButton->click();
    EXPECT_EQ(window->status(), "Sorry, we're right out of jokes!");
}

TEST_F(InstallerTest, DontClickHereTakesItsButtonAwayAtTheSeventeenthClick)
{
    const char* const texts[] = {
        "Hey! Can't you read?", "Oh well, apparently you can't!", "Ok, enough now. Stop clicking there!",
        "What is it?? Are you deaf, too??", "Hmm, maybe you're just plain stupid!",
        "Ok, see, IF you're stupid, then click there again ...", "I KNEW it ...",
        "Ok, next time you click there I will ...", "Exactly! Format your harddisk!!",
        "My, you're really persistent!!", "Ok, I was bluffing, I won't erase your hdd!",
        "But, if you don't stop clicking there ...", "... I'll just take the button away!!", "Really!",
        "Believe it or not: I'm being serious about this!!!", "You just gotta try, eh?",
    };
    // These sixteen clicks use the counts 0 to 15. The seventeenth runs at count 16, shows the
    // last text and hides the button.
    for (const char* text : texts) {
        window->dontClickHereButton->click();
        EXPECT_EQ(window->status(), text);
        EXPECT_TRUE(window->dontClickHereButton->isVisible());
    }
    window->statusTimer->setEnabled(false);
    window->dontClickHereButton->click();
    EXPECT_EQ(window->status(), "Ok, you wanted it like this!");
    EXPECT_FALSE(window->dontClickHereButton->isVisible());
    EXPECT_TRUE(window->statusTimer->enabled());

    // A reactivation starts the count again but never brings the button back.
    ASSERT_TRUE(clickBackdrop());
    EXPECT_EQ(window->dontClickCount, 0);
    // FormActivate resets the counters but shows no control, so a hidden button stays hidden.
    EXPECT_FALSE(window->dontClickHereButton->isVisible());
}

// The clicks alternate, so a shared counter would show up as a skipped text: the second joke still
// follows the first although the other button was clicked in between.
TEST_F(InstallerTest, JokeButtonsCountApartAndEachRestartsTheStatusTimer)
{
    window->readJokeButton->click();
    window->dontClickHereButton->click();
    window->readJokeButton->click();
    EXPECT_EQ(window->status(), "No really! We got no joke for ya!");
    window->statusTimer->setEnabled(false);
    window->dontClickHereButton->click();
    EXPECT_EQ(window->status(), "Oh well, apparently you can't!");
    EXPECT_EQ(window->jokeCount, 2);
    EXPECT_EQ(window->dontClickCount, 2);
    EXPECT_TRUE(window->statusTimer->enabled());
}

TEST_F(InstallerTest, GatekeeperVanishesAndChangesNothingElse)
{
    window->gatekeeperButton->click();
    EXPECT_FALSE(window->gatekeeperButton->isVisible());
    EXPECT_EQ(window->status(), "Gatekeeper activated ...");
    EXPECT_TRUE(window->statusTimer->enabled());
    // A copy, because the shared set is constant and other tests compare against it.
    Controls menuWithoutGatekeeper = kMenu;
    menuWithoutGatekeeper.erase("gatekeeper");
    EXPECT_EQ(visibleControls(), menuWithoutGatekeeper);
    // Walks on to a finished installation to show that the gatekeeper has no effect on it. The
    // target is the offered C:\Brikx, which yes has to create first.
    window->chooseDirectoryButton->click();
    window->startButton->click();
    window->yesButton->click();
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_TRUE(fs::exists(hostC("Brikx") / names::kGameExe));
}

TEST_F(InstallerTest, ClickSoundComesFromTheStoredFormData)
{
    const std::string sound = window->clickSoundFile.FileName();
    ASSERT_FALSE(sound.empty());
    EXPECT_EQ(fs::path(sound).extension(), ".wav");
    EXPECT_EQ(window->clickSoundFile.DisplayLabel(), "Click3");
    EXPECT_TRUE(window->clickSoundFile.Store());
    EXPECT_FALSE(window->clickSoundFile.Compress());
    std::ifstream in(sound, std::ios::binary);
    // WAV files begin with the four bytes RIFF, so this shows that the stored data was written out
    // as sound and not as an empty or garbled file.
    std::string head(4, '\0');
    in.read(head.data(), 4);
    EXPECT_EQ(head, "RIFF");
    EXPECT_EQ(window->clickPlayer->fileName(), sound);
    EXPECT_TRUE(window->clickPlayer->isOpen());
    // Any button that calls playClick would do; the joke button leaves the window's state as it
    // was.
    window->readJokeButton->click();
    EXPECT_EQ(window->clickPlayer->mode(), MediaPlayer::Mode::Playing);
}

TEST_F(InstallerTest, AClickSoundThatCannotPlayNeverStopsAButton)
{
    // The sound's file vanishes: the next activation cannot open it.
    fs::remove(window->clickSoundFile.FileName());
    ASSERT_TRUE(clickBackdrop());
    ASSERT_FALSE(window->clickPlayer->isOpen());
    // One box, from the failed open in FormActivate. The clicks that follow add none, because
    // playClick returns at once while the player is not open.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].first, "Brikx Installer");

    window->readJokeButton->click();
    EXPECT_EQ(window->status(), "Sorry, we're right out of jokes!");
    window->chooseDirectoryButton->click();
    EXPECT_EQ(visibleControls(), kChoosing);
    window->startButton->click();
    window->yesButton->click();
    EXPECT_TRUE(fs::exists(hostC("Brikx") / names::kGameExe));

    // Told once, not at every activation.
    window->Show();
    ASSERT_TRUE(clickBackdrop());
    // The second activation fails to open the sound as well, but the flag set by the first keeps
    // it quiet.
    EXPECT_EQ(m_boxes.size(), 1u);
}

// How many pixels of IMAGE in AREA have exactly COLOUR.
int pixelsOf(const QImage& image, const QRect& area, const QColor& colour)
{
    int count = 0;
    // QRect's bottom() and right() are the last pixels inside the rectangle, hence <=. An area 20
    // high from y 64 covers 64 to 83.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

TEST_F(InstallerTest, WindowLooksThePartInEachState)
{
    const QColor black(0, 0, 0), aqua(0, 255, 255), field(26, 0, 125), navy(0, 0, 128), blue(0, 0, 255);
    // Renders the window without needing a screen, stores the picture for people to look at and
    // returns it for the pixel checks.
    const auto shot = [&](const char* state) {
        QImage image = window->grab().toImage();
        image.save(QString(BRIKX_INSTALLER_SHOTS) + "/installer_" + state + ".png");
        return image;
    };

    QImage menu = shot("menu");
    EXPECT_EQ(menu.size(), QSize(455, 271));
    // A point to the right of the logo, which ends at x 36 + 382 = 418, so the window's own ground
    // shows there.
    EXPECT_EQ(menu.pixelColor(440, 10), black);                 // made black at activation
    // Only exact matches count, and the smoothed edges of letters are blends, so the text checks
    // ask for a modest minimum instead of an exact number.
    EXPECT_GT(pixelsOf(menu, {36, 64, 165, 20}, navy), 20);     // "Choose directory", navy
    EXPECT_EQ(pixelsOf(menu, {240, 64, 201, 150}, field), 0);   // no list yet

    window->readJokeButton->click();
    QImage joke = shot("status");
    EXPECT_GT(pixelsOf(joke, {20, 231, 380, 20}, aqua), 50);

    window->chooseDirectoryButton->click();
    QImage choosing = shot("choosing");
    // The edit covers 201 x 25 = 5025 pixels; asking for 2000 leaves room for its text.
    EXPECT_GT(pixelsOf(choosing, {240, 64, 201, 25}, field), 2000);   // the directory edit
    // This strip starts 62 pixels below the list's top, past three rows of 19, and holds 201 x 38
    // = 7638 pixels.
    EXPECT_GT(pixelsOf(choosing, {240, 150, 201, 38}, field), 5000);  // the directory list below its rows
    EXPECT_GT(pixelsOf(choosing, {240, 64, 201, 25}, blue), 10);      // its text, blue

    window->startButton->click();  // C:\Brikx does not exist: the question
    QImage asking = shot("asking");
    // The area spans both lines of the question, whose labels start at y 64 and y 80.
    EXPECT_GT(pixelsOf(asking, {16, 64, 200, 32}, blue), 50);  // the question, blue
    EXPECT_EQ(pixelsOf(asking, {16, 188, 201, 33}, navy), 0);  // exit is gone

    window->yesButton->click();
    QImage done = backdrop->grab().toImage();
    done.save(QString(BRIKX_INSTALLER_SHOTS) + "/installer_done.png");
    // A band across the backdrop's whole width, so the check does not depend on how wide the
    // maximised window is.
    EXPECT_GT(pixelsOf(done, {0, 85, done.width(), 25}, QColor(255, 0, 0)), 100);
}

}  // namespace
}  // namespace brikx::test
