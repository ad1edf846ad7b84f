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

// The states as whole sets: a comparison with visibleControls() fails for a control too many as
// well as for one too few.
const Controls kMenu = {"CD", "VH", "RJ", "DNCH", "exit", "Pi"};
const Controls kChoosing = {"DL1", "DC1", "Dname", "Start", "exit", "Pi"};
const Controls kAsking = {"DL1", "DC1", "Dname", "Label2", "Label3", "yes", "no", "Pi"};

TEST_F(InstallerTest, StatesFollowTheButtons)
{
    // Games exists but Games\Brikx does not, so Start has to ask, and a later yes has just one
    // folder to create.
    fs::create_directories(hostC("Games"));
    // The steps build on each other: each starts in the state its predecessor left, so their order
    // matters.
    const struct {
        const char* action;
        std::function<void(InstallerTest&)> act;
        Controls visible;
    } steps[] = {
        {"start", [](InstallerTest&) {}, kMenu},
        {"Choose directory", [](InstallerTest& t) { t.form1->CD->click(); }, kChoosing},
        {"Start on a missing folder", [](InstallerTest& t) {
             t.form1->Dname->setText("C:\\Games\\Brikx");
             t.form1->Start->click();
         }, kAsking},
        {"no", [](InstallerTest& t) { t.form1->no->click(); }, kChoosing},
        {"Start again", [](InstallerTest& t) { t.form1->Start->click(); }, kAsking},
        {"Enter while asking", [](InstallerTest& t) { t.typeTargetAndEnter("C:\\Games\\Brikx"); }, kAsking},
        {"yes, parent missing", [](InstallerTest& t) {
             // Enter while asking replaces TargetDir. Its parent is missing, so yes cannot create
             // the folder and the window goes back to choosing.
             t.typeTargetAndEnter("C:\\Nowhere\\Brikx");
             t.form1->yes->click();
         }, kChoosing},
    };
    for (const auto& step : steps) {
        step.act(*this);
        EXPECT_EQ(visibleControls(), step.visible) << step.action;
        EXPECT_TRUE(form1->isVisible()) << step.action;
    }

    // yes with a folder that can be made installs, and the window gives way to the backdrop.
    form1->Dname->setText("C:\\Games\\Brikx");
    // The last step left the window choosing, with Start visible; a folder that can be created now
    // takes the path through yes to the end.
    form1->Start->click();
    form1->yes->click();
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_FALSE(form1->isVisible());
    EXPECT_TRUE(form2->Label1->isVisible());
    EXPECT_EQ(form2->Label1->text(), "Installation complete! Have fun with Brikx!");
    EXPECT_TRUE(form2->Timer1->enabled());
    EXPECT_EQ(form2->Timer1->interval(), 3000);
    // Called directly, so the test need not wait out the 3000 ms.
    form2->Timer1Timer();
    EXPECT_TRUE(m_app->terminated());
}

TEST_F(InstallerTest, ChooseDirectoryOffersBrikxOnDriveCAndBrowsingReplacesIt)
{
    fs::create_directories(hostC("Games/Old"));
    form1->CD->click();
    // The suggestion survives the list's move to the root because CDClick fills the edit after
    // moving the list.
    EXPECT_EQ(form1->Dname->text(), "C:\\Brikx");
    EXPECT_EQ(form1->DL1->directory(), "C:\\");
    EXPECT_EQ(form1->DC1->drive(), 'C');

    // Rows: the root, open, then its folders.
    int games = -1;
    // The row is looked up by its path, because its number depends on which folders the drive
    // holds.
    for (int row = 0; row < form1->DL1->count(); ++row)
        if (form1->DL1->pathAt(row) == "C:\\Games")
            games = row;
    // Stops the test when the folder was not listed, before -1 could be used as a row.
    ASSERT_GE(games, 0);
    EXPECT_EQ(form1->DL1->pathAt(0), "C:\\");
    form1->DL1->openRow(games);
    EXPECT_EQ(form1->Dname->text(), "C:\\Games");
    EXPECT_EQ(form1->DL1->pathAt(form1->DL1->currentDirectoryRow()), "C:\\Games");
    form1->DL1->openRow(0);
    EXPECT_EQ(form1->Dname->text(), "C:\\");

    form1->DC1->pickDrive('Z');
    // The drive reaches the edit by way of the list: the selector moves DL1, and DL1Change copies
    // the new path.
    EXPECT_EQ(form1->Dname->text(), "Z:\\");
    EXPECT_EQ(form1->DL1->directory(), "Z:\\");

    // Browsing never moves the directory the package is looked for in.
    ASSERT_TRUE(clickBackdrop());
    // The click on the backdrop activates the window again, and FormActivate rebuilds SourceDir
    // from the start directory though the list stands on Z.
    EXPECT_EQ(form1->SourceDir, "C:\\dist\\");
}

TEST_F(InstallerTest, TargetDirLosesOneTrailingBackslash)
{
    // Two trailing backslashes lose one, a lone one leaves an empty target, and an empty text is
    // left alone since it has no last character to look at.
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
    form1->CD->click();
    for (const auto& c : cases) {
        form1->Dname->setText(c.typed);
        form1->Start->click();
        EXPECT_EQ(form1->TargetDir, c.target) << c.typed;
        EXPECT_EQ(visibleControls(), kAsking) << c.typed;
        // Back to choosing, so that each case starts from the same state.
        form1->no->click();
    }
}

TEST_F(InstallerTest, RootOfDriveCCountsAsExistingAndInstallsThere)
{
    form1->CD->click();
    form1->Start->click();  // Dname: C:\Brikx, which does not exist
    form1->no->click();
    form1->DL1->setDirectory("Z:\\");
    form1->DL1->setDirectory("C:\\");
    EXPECT_EQ(form1->Dname->text(), "C:\\");
    form1->Start->click();
    // The one backslash is gone, yet the bare drive counts as an existing folder, so Install runs
    // without a question.
    EXPECT_EQ(form1->TargetDir, "C:");
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_FALSE(form1->isVisible());
    // Shows that unpacking went to the drive's root and not to the current directory on that
    // drive.
    EXPECT_TRUE(fs::exists(hostC(names::kGameExe)));
}

TEST_F(InstallerTest, CreatingTheDirectoryTellsHowItWent)
{
    fs::create_directories(hostC("Games"));
    // The cases are a missing parent, a character Windows forbids in names, an empty path and one
    // that works. An empty target leaves two spaces in a row in the message.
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
        // Set directly, past StartClick, so that CD2Click is tested apart from the edit and the
        // question.
        form1->TargetDir = c.target;
        form1->CD2Click();
        EXPECT_EQ(form1->DirCreated, c.created) << c.target;
        EXPECT_EQ(form1->status().toStdString(), c.status) << c.target;
    }
    // The list moved into the new folder, and the edit followed it.
    EXPECT_TRUE(fs::is_directory(hostC("Games/Brikx")));
    // The success case comes last in the table, so its folder is the one the list and the edit
    // show here.
    EXPECT_EQ(form1->DL1->directory(), "C:\\Games\\Brikx");
    EXPECT_EQ(form1->Dname->text(), "C:\\Games\\Brikx");
    // Neither message starts the status timer: they stay until replaced.
    EXPECT_FALSE(form1->Timer1->enabled());
}

TEST_F(InstallerTest, HelpMessageStaysThreeSecondsThenTheTimerKeepsClearing)
{
    form1->VH->click();
    EXPECT_EQ(form1->status(), "First install the game ... the help file is still packed!");
    EXPECT_TRUE(form1->Timer1->enabled());
    EXPECT_EQ(form1->Timer1->interval(), 3000);
    // Stands for the timer's first tick. The handler does not switch the timer off, so it must
    // still be enabled afterwards.
    form1->Timer1Timer();
    EXPECT_EQ(form1->status(), "");
    EXPECT_TRUE(form1->Timer1->enabled());
    EXPECT_EQ(visibleControls(), kMenu);
}

TEST_F(InstallerTest, ExitAndCloseEndTheProgramAfterTheClick)
{
    test::pressCloseBox(*form1);
    // FormClose answers the close box with None: the window stays, and only the 300 ms timer is
    // started.
    EXPECT_TRUE(form1->isVisible());
    EXPECT_TRUE(form1->Timer2->enabled());
    EXPECT_EQ(form1->Timer2->interval(), 300);
    EXPECT_FALSE(m_app->terminated());
    // The tick is called by hand; the test below lets the real timer run.
    form1->Timer2Timer();
    EXPECT_TRUE(m_app->terminated());
}

TEST_F(InstallerTest, ExitWithoutInstallingEndsTheMessageLoop)
{
    form1->exit->click();
    // The program's own loop, which the posted quit ends (a stand-by ends it with 1 instead).
    QTimer standBy;
    standBy.setSingleShot(true);
    QObject::connect(&standBy, &QTimer::timeout, [] { QApplication::exit(1); });
    // After 20 seconds the stand-by ends the loop with 1, so a missing quit fails the test instead
    // of hanging it.
    standBy.start(20000);
    // Runs the real event loop, in which Timer2 fires after 300 ms and its handler ends the
    // program with 0.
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
    // Twelve clicks, for the counts 0 to 11; the thirteenth is checked on its own below.
    for (const char* joke : jokes) {
        form1->RJ->click();
        EXPECT_EQ(form1->status(), joke);
    }
    form1->RJ->click();  // the 13th empties the line at once
    EXPECT_EQ(form1->status(), "");
    EXPECT_EQ(form1->JokeCount, 13);
    // A marker text: if a later click wrote anything at all, even an empty text, it would be lost.
    form1->Label1->setText("something else");
    for (int click = 14; click <= 16; ++click) {
        // Switched off before each click, so that finding it enabled afterwards proves this click
        // started it.
        form1->Timer1->setEnabled(false);
        form1->RJ->click();
        EXPECT_EQ(form1->status(), "something else") << click;
        // Each of these clicks takes the count from 13 to 12 and back to 13.
        EXPECT_EQ(form1->JokeCount, 13) << click;
        EXPECT_TRUE(form1->Timer1->enabled()) << click;
    }

    // Five jokes, a click on the backdrop, and the jokes start over.
    form1->Timer1Timer();
    for (int i = 0; i < 5; ++i)
        form1->RJ->click();
    // The activation resets the count; without it the next click would show the sixth text instead
    // of the first.
    ASSERT_TRUE(clickBackdrop());
    EXPECT_EQ(form1->JokeCount, 0);
    form1->RJ->click();
    EXPECT_EQ(form1->status(), "Sorry, we're right out of jokes!");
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
    // Sixteen clicks, for the counts 0 to 15, during which the button has to stay.
    for (const char* text : texts) {
        form1->DNCH->click();
        EXPECT_EQ(form1->status(), text);
        EXPECT_TRUE(form1->DNCH->isVisible());
    }
    form1->Timer1->setEnabled(false);
    // The seventeenth click finds the count at 16: it sets the last text and hides the button in
    // one go.
    form1->DNCH->click();
    EXPECT_EQ(form1->status(), "Ok, you wanted it like this!");
    EXPECT_FALSE(form1->DNCH->isVisible());
    EXPECT_TRUE(form1->Timer1->enabled());

    // A reactivation starts the count again but never brings the button back.
    ASSERT_TRUE(clickBackdrop());
    EXPECT_EQ(form1->DontClickCount, 0);
    EXPECT_FALSE(form1->DNCH->isVisible());
}

TEST_F(InstallerTest, JokeButtonsCountApartAndEachRestartsTheStatusTimer)
{
    // The clicks alternate, so a shared counter would give the second joke click the third text
    // instead of the second.
    form1->RJ->click();
    form1->DNCH->click();
    form1->RJ->click();
    EXPECT_EQ(form1->status(), "No really! We got no joke for ya!");
    // Off again, to show that the other button starts the timer by itself as well.
    form1->Timer1->setEnabled(false);
    form1->DNCH->click();
    EXPECT_EQ(form1->status(), "Oh well, apparently you can't!");
    EXPECT_EQ(form1->JokeCount, 2);
    EXPECT_EQ(form1->DontClickCount, 2);
    EXPECT_TRUE(form1->Timer1->enabled());
}

TEST_F(InstallerTest, GatekeeperVanishesAndChangesNothingElse)
{
    form1->Pi->click();
    EXPECT_FALSE(form1->Pi->isVisible());
    EXPECT_EQ(form1->status(), "Gatekeeper activated ...");
    EXPECT_TRUE(form1->Timer1->enabled());
    // A copy with one name taken out, so the comparison also proves that the other menu buttons
    // are still there.
    Controls menuWithoutPi = kMenu;
    menuWithoutPi.erase("Pi");
    EXPECT_EQ(visibleControls(), menuWithoutPi);
    // The way through to the installation still works with Pi hidden, here with the suggested
    // folder C:\Brikx.
    form1->CD->click();
    form1->Start->click();
    form1->yes->click();
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_TRUE(fs::exists(hostC("Brikx") / names::kGameExe));
}

TEST_F(InstallerTest, ClickSoundComesFromTheStoredFormData)
{
    const std::string sound = form1->Clickwav.FileName();
    ASSERT_FALSE(sound.empty());
    EXPECT_EQ(fs::path(sound).extension(), ".wav");
    EXPECT_EQ(form1->Clickwav.DisplayLabel(), "Click3");
    EXPECT_TRUE(form1->Clickwav.Store());
    EXPECT_FALSE(form1->Clickwav.Compress());
    std::ifstream in(sound, std::ios::binary);
    // Filled with zero bytes first, so a file that is too short cannot match the expected start.
    std::string head(4, '\0');
    in.read(head.data(), 4);
    // WAV files begin with these four letters.
    EXPECT_EQ(head, "RIFF");
    // The activation handed the temporary file's name to the player and opened it; no click has
    // been made so far.
    EXPECT_EQ(form1->wav->fileName(), sound);
    EXPECT_TRUE(form1->wav->isOpen());
    form1->RJ->click();
    EXPECT_EQ(form1->wav->mode(), MediaPlayer::Mode::Playing);
}

TEST_F(InstallerTest, AClickSoundThatCannotPlayNeverStopsAButton)
{
    // The sound's file vanishes: the next activation cannot open it.
    fs::remove(form1->Clickwav.FileName());
    // The activation tries to open the missing file. It is the first failure, so it brings the one
    // box counted below.
    ASSERT_TRUE(clickBackdrop());
    ASSERT_FALSE(form1->wav->isOpen());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].first, "Brikx Installer");

    // The player is not open, so clickSound returns at once and the handler goes on to its real
    // work.
    form1->RJ->click();
    EXPECT_EQ(form1->status(), "Sorry, we're right out of jokes!");
    form1->CD->click();
    EXPECT_EQ(visibleControls(), kChoosing);
    form1->Start->click();
    form1->yes->click();
    EXPECT_TRUE(fs::exists(hostC("Brikx") / names::kGameExe));

    // Told once, not at every activation.
    form1->Show();
    ASSERT_TRUE(clickBackdrop());
    EXPECT_EQ(m_boxes.size(), 1u);
}

// How many pixels of IMAGE in AREA have exactly COLOUR.
int pixelsOf(const QImage& image, const QRect& area, const QColor& colour)
{
    int count = 0;
    // The bottom and right of a QRect lie inside it, hence <=. For {16, 64, 200, 32} the loops end
    // at y = 95 and x = 215.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

TEST_F(InstallerTest, WindowLooksThePartInEachState)
{
    // The field colour repeats kFieldColor of the window's code, split into its parts; the two
    // have to be changed together.
    const QColor black(0, 0, 0), aqua(0, 255, 255), field(26, 0, 125), navy(0, 0, 128), blue(0, 0, 255);
    // Saves each state as a picture to look at and returns it for the pixel checks. Whether the
    // saving worked is not checked.
    const auto shot = [&](const char* state) {
        QImage image = form1->grab().toImage();
        image.save(QString(BRIKX_INSTALLER_SHOTS) + "/installer_" + state + ".png");
        return image;
    };

    QImage menu = shot("menu");
    EXPECT_EQ(menu.size(), QSize(455, 271));
    // Image1 ends at x = 417, so this point shows the window's own ground.
    EXPECT_EQ(menu.pixelColor(440, 10), black);                 // made black at activation
    // Blended edge pixels of the letters do not match the colour exactly, so the text checks ask
    // for a modest minimum rather than a fixed number.
    EXPECT_GT(pixelsOf(menu, {36, 64, 165, 20}, navy), 20);     // "Choose directory", navy
    EXPECT_EQ(pixelsOf(menu, {240, 64, 201, 150}, field), 0);   // no list yet

    form1->RJ->click();
    QImage joke = shot("status");
    EXPECT_GT(pixelsOf(joke, {20, 231, 380, 20}, aqua), 50);

    form1->CD->click();
    QImage choosing = shot("choosing");
    // The area has 201 * 25 = 5025 pixels; asking for over 2000 leaves room for the text drawn on
    // it.
    EXPECT_GT(pixelsOf(choosing, {240, 64, 201, 25}, field), 2000);   // Dname
    // The strip lies inside the list, which reaches from y = 88 to 188, and has 201 * 38 = 7638
    // pixels.
    EXPECT_GT(pixelsOf(choosing, {240, 150, 201, 38}, field), 5000);  // DL1 below its rows
    EXPECT_GT(pixelsOf(choosing, {240, 64, 201, 25}, blue), 10);      // its text, blue

    form1->Start->click();  // C:\Brikx does not exist: the question
    QImage asking = shot("asking");
    EXPECT_GT(pixelsOf(asking, {16, 64, 200, 32}, blue), 50);  // Label2 and Label3, blue
    // The exit button's navy caption would be found here if the button were still visible.
    EXPECT_EQ(pixelsOf(asking, {16, 188, 201, 33}, navy), 0);  // exit is gone

    form1->yes->click();
    QImage done = form2->grab().toImage();
    done.save(QString(BRIKX_INSTALLER_SHOTS) + "/installer_done.png");
    // The strip spans the backdrop's whole width, so the check depends on the red message's height
    // but not on where it starts.
    EXPECT_GT(pixelsOf(done, {0, 85, done.width(), 25}, QColor(255, 0, 0)), 100);
}

}  // namespace
}  // namespace brikx::test
