// The Options window as the live copy of the settings: the load-and-save cycle that every
// showing of the game window runs, the track chosen with "Select", the block-set pick.
#include "game/shell/shell_testsupport.h"

#include "platform/registry.h"
#include "toolkit/effectlabel.h"
#include "toolkit/image.h"
#include "toolkit/radiogroup.h"

#include <QComboBox>
#include <QLineEdit>

using namespace brikx;
using namespace brikx::test;

namespace {

// One row: what is done to an installed key before start-up, the values the key holds after
// "Start" has shown the game window (its show step loads and saves through the Options
// window), and the error boxes on the way.
struct CycleCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::function<void(const TempPrefix&)> arrange;
    std::vector<std::pair<std::string, std::string>> after;  // value, text; "(missing)" for none
    // Compared with repeats removed, in order of first appearance.
    std::vector<std::string> boxes;
};

// What the key holds after an undisturbed cycle, as the FreshDefaults row expects; most other rows
// state only their differences from it.
const std::vector<std::pair<std::string, std::string>> kDefaults = {
    {"drive", "C:"}, {"directory", "\\Brikx"}, {"com", "1"}, {"irq", "0"}, {"baud", "2"},
    {"tone", "on"},  {"music", "on"},          {"sound", "on"}, {"init", "ATZ"}, {"bloc", "0"},
    {"track", "C:\\Brikx\\midi\\orvel1.mid"}, {"setnumber", "4"}, {"joystick", "on"},
};

// Replaces the text of the names given and keeps the rest. A name that kDefaults lacks is ignored,
// so it adds no expectation.
std::vector<std::pair<std::string, std::string>> defaultsWith(std::vector<std::pair<std::string, std::string>> changes)
{
    auto values = kDefaults;
    for (const auto& [name, text] : changes)
        for (auto& entry : values)
            if (entry.first == name)
                entry.second = text;
    return values;
}

// 14 + 281 + 4 = 299 characters. Cut to 255 it keeps 241 of the x's and loses the ".mid" ending,
// and the row below expects the player to refuse that file.
const std::string kLongTrack = "C:\\Brikx\\midi\\" + std::string(281, 'x') + ".mid";

// The rows fix the normal form: a switch holding anything but exactly "on" is saved as "off", an
// index out of range as "-1", and long text is cut. The joystick value is left as found. In
// BlocOutOfRange the 9 has already become -1 when the preview builds its first file name, hence
// "-1a1.bmp": set, piece, rotation.
const CycleCase kCycle[] = {
    {"FreshDefaults", [](const TempPrefix&) {}, kDefaults, {}},
    {"MusicOnCapitalised", [](const TempPrefix&) { setValue("music", "On"); }, defaultsWith({{"music", "off"}}), {}},
    {"MusicAllCapitals", [](const TempPrefix&) { setValue("music", "ON"); }, defaultsWith({{"music", "off"}}), {}},
    {"SoundAndToneOtherText", [](const TempPrefix&) { setValue("sound", "yes"), setValue("tone", "pulse"); },
     defaultsWith({{"sound", "off"}, {"tone", "off"}}), {}},
    {"JoystickLeftAlone", [](const TempPrefix&) { setValue("joystick", "On"); }, defaultsWith({{"joystick", "On"}}), {}},
    {"ComSeven", [](const TempPrefix&) { setValue("com", "7"); }, defaultsWith({{"com", "-1"}}), {}},
    {"BaudAndIrqInRange", [](const TempPrefix&) { setValue("baud", "4"), setValue("irq", "3"); },
     defaultsWith({{"baud", "4"}, {"irq", "3"}}), {}},
    {"BlocOutOfRange", [](const TempPrefix&) { setValue("bloc", "9"); }, defaultsWith({{"bloc", "-1"}}),
     {"Cannot open file C:\\Brikx\\blocs\\-1a1.bmp."}},
    {"TrackOf300Characters", [](const TempPrefix&) { setValue("track", kLongTrack); },
     defaultsWith({{"track", kLongTrack.substr(0, 255)}}),
     {"No media device plays the file '" + kLongTrack.substr(0, 255) + "'."}},
    {"InitCutTo25", [](const TempPrefix&) { setValue("init", std::string(30, 'A')); },
     defaultsWith({{"init", std::string(25, 'A')}}), {}},
    {"DriveRootInstall",
     [](const TempPrefix& prefix) {
         // Seeds again over the tree the test body has laid out, this time at the root of the
         // drive, so the expected track has no directory part.
         seedInstallTree(prefix, "");
     },
     defaultsWith({{"directory", ""}, {"track", "C:\\midi\\orvel1.mid"}}), {}},
    {"NonStringValue",
     [](const TempPrefix&) {
         Registry registry;
         // A number where text is expected makes the load fail. The row then expects the value
         // still not to be a string, which shows that the failed load was not followed by a save
         // over the key.
         settingsKey(registry).writeInteger("music", 1);
     },
     defaultsWith({{"music", "(not a string)"}}), {"Invalid data type for 'music'."}},
    {"MissingKey",
     [](const TempPrefix&) {
         Registry registry;
         registry.setRootKey(RootKey::LocalMachine);
         // Without the key the number settings read as empty text, which does not convert, and the
         // save fails at "drive". The drive must still be missing afterwards: the cycle does not
         // create the key anew.
         registry.deleteKey(names::kSettingsKey);
     },
     {{"drive", "(missing)"}},
     {"'' is not a valid integer value.", "'' is not a valid integer value.", "'' is not a valid integer value.",
      "Failed to set data for 'drive'."}},
};

std::string stored(const std::string& name)
{
    Registry registry;
    registry.setRootKey(RootKey::LocalMachine);
    // Opened without creating it, or looking for a missing key would make one.
    if (!registry.openKey(names::kSettingsKey, false))
        return "(missing)";
    // The type is checked first because reading a value of another type as a string is an error,
    // as the NonStringValue row shows.
    if (registry.dataType(name) != RegDataType::String)
        return "(not a string)";
    return registry.readString(name);
}

// Names the row when a case fails.
void PrintTo(const CycleCase& c, std::ostream* out) { *out << c.name; }

class LoadAndSaveCycle : public ShellTest, public ::testing::WithParamInterface<CycleCase> {};

}  // namespace

TEST_P(LoadAndSaveCycle, StartRewritesTheKeyInNormalForm)
{
    const CycleCase& c = GetParam();
    // The order matters: the row's change is made to the seeded key, and start() already reads
    // that key.
    seedInstallTree(m_prefix);
    c.arrange(m_prefix);
    Program& p = start();
    p.mainMenu->startButton->clicked();
    // Holds for the failing rows too: a load or save error is reported but does not keep the game
    // window from appearing.
    EXPECT_EQ(p.visible(), "G");
    // Only the values a row lists are checked; MissingKey looks at the drive alone.
    for (const auto& [name, text] : c.after)
        EXPECT_EQ(stored(name), text) << name;
    // The start-up and the game window's show step each report the same failures.
    std::vector<std::string> distinct;
    // Keeps the first appearance of each text, so the order of different failures is still tested.
    for (const std::string& box : m_boxes)
        if (std::find(distinct.begin(), distinct.end(), box) == distinct.end())
            distinct.push_back(box);
    // The row's own list is reduced in the same way: MissingKey's four boxes become two, one
    // conversion error and one save error.
    std::vector<std::string> expected;
    for (const std::string& box : c.boxes)
        if (std::find(expected.begin(), expected.end(), box) == expected.end())
            expected.push_back(box);
    EXPECT_EQ(distinct, expected);
}

// Each row runs under its own name, for example
// Table/LoadAndSaveCycle.StartRewritesTheKeyInNormalForm/ComSeven.
INSTANTIATE_TEST_SUITE_P(Table, LoadAndSaveCycle, ::testing::ValuesIn(kCycle),
                         [](const ::testing::TestParamInfo<CycleCase>& row) { return std::string(row.param.name); });

TEST_F(ShellTest, DriveRootInstallPlaysFromTheDrive)
{
    seedInstallTree(m_prefix, "");
    Program& p = start();
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
    // No trailing backslash: the sub-paths added to it start with one, as in "C:" +
    // "\midi\intro.mid".
    EXPECT_EQ(p.model.installPath(), "C:");
    // The load step gives the player the track first; the screen's own music then takes its place.
    EXPECT_EQ(p.music().fileName(), "C:\\midi\\intro.mid");
    EXPECT_EQ(p.optionsCore->effectPlayer().fileName(), "C:\\waves\\move.wav");
}

TEST_F(ShellTest, ChoosingATrackWithSelect)
{
    seedInstallTree(m_prefix);
    Program& p = start();
    p.mainMenu->optionsButton->clicked();
    std::vector<QString> offered;
    // Empty stands for Cancel. The runner captures it by reference, so each assignment below sets
    // the answer to the next click.
    std::optional<QString> answer;
    OpenDialog::setRunner([&](const OpenDialog& dialog) {
        offered.push_back(dialog.title() + "|" + dialog.filter() + "|" + dialog.fileName());
        return answer;
    });

    // Cancelled: nothing changes.
    p.options()->selectButton->clicked();
    // An ASSERT, because the next line reads the first element.
    ASSERT_EQ(offered.size(), 1u);
    // The filter contains a bar of its own, so the joined text has four parts, not three.
    EXPECT_EQ(offered[0], "Music Selection|Midi Files|*.mid|C:\\Brikx\\midi\\orvel1.mid");
    EXPECT_EQ(p.options()->trackField->text(), "C:\\Brikx\\midi\\orvel1.mid");
    // Showing the Options window has moved the player from the intro music to the track.
    EXPECT_EQ(p.music().fileName(), "C:\\Brikx\\midi\\orvel1.mid");

    // A file that cannot be opened is reported and not kept.
    answer = "C:\\Brikx\\midi\\missing.mid";
    p.options()->selectButton->clicked();
    // The exception from open() leaves the click handler and ends up as an error box.
    EXPECT_EQ(m_boxes, (std::vector<std::string>{"The file 'C:\\Brikx\\midi\\missing.mid' was not found."}));
    EXPECT_EQ(p.options()->trackField->text(), "C:\\Brikx\\midi\\orvel1.mid");
    EXPECT_EQ(p.options()->musicDialog->fileName(), "C:\\Brikx\\midi\\orvel1.mid");
    EXPECT_EQ(p.music().fileName(), "C:\\Brikx\\midi\\orvel1.mid") << "the next game opens the track";

    // A good file is opened at once, ready for Play, and saved at the next hide.
    answer = "C:\\Brikx\\midi\\second.mid";
    p.options()->selectButton->clicked();
    EXPECT_EQ(p.options()->trackField->text(), "C:\\Brikx\\midi\\second.mid");
    EXPECT_EQ(p.music().fileName(), "C:\\Brikx\\midi\\second.mid");
    EXPECT_EQ(p.music().mode(), MediaPlayer::Mode::Stopped);
    EXPECT_EQ(value("track"), "C:\\Brikx\\midi\\orvel1.mid") << "saved only when the window is hidden";
    p.options()->mainMenuButton->clicked();
    EXPECT_EQ(value("track"), "C:\\Brikx\\midi\\second.mid");
    // Still the one box from the missing file: neither the good choice nor the save added another.
    EXPECT_EQ(m_boxes.size(), 1u);
}

TEST_F(ShellTest, TypingIntoTheTrackBoxChangesNothingSaved)
{
    seedInstallTree(m_prefix);
    Program& p = start();
    p.mainMenu->optionsButton->clicked();
    // A read-only field refuses typing but still accepts setText(), so the test can put foreign
    // text there. The hide then saves the model's track, not the field's text.
    p.options()->trackField->setText("C:\\elsewhere.mid");
    p.options()->mainMenuButton->clicked();
    EXPECT_EQ(value("track"), "C:\\Brikx\\midi\\orvel1.mid");
}

TEST_F(ShellTest, PickingABlockSetStoresItAndPreviewsIt)
{
    seedInstallTree(m_prefix);
    Program& p = start();
    p.mainMenu->optionsButton->clicked();
    const QImage before = p.options()->previewPictures[0]->picture().toImage();
    p.options()->blockSetList->setCurrentIndex(2);
    // Changing the index from code does not emit activated(), so the test emits it. The index is
    // set first because blockSetPicked() reads it from the list and not from the signal.
    p.options()->blockSetList->activated(2);
    EXPECT_EQ(value("bloc"), "2") << "stored at once";
    const QImage after = p.options()->previewPictures[0]->picture().toImage();
    EXPECT_NE(before.pixel(5, 5), after.pixel(5, 5)) << "set 3's picture";
    EXPECT_EQ(p.model.playerBlockSet(0), 0) << "the game window learns the set at its next show step";
    // The game window's show step is what hands the stored set to both players.
    p.options()->goToGameButton->clicked();
    EXPECT_EQ(p.model.playerBlockSet(0), 2);
    EXPECT_EQ(p.model.playerBlockSet(1), 2);

    // A missing picture stops the preview there: pictures before it show the new set.
    p.gameWindow()->optionsItem->trigger();
    // Set index 1, piece c, rotation 1: pieces a and b load, c fails, and d to g are not reached.
    fs::remove(m_prefix.hostC("Brikx/blocs/1c1.bmp"));
    p.options()->blockSetList->setCurrentIndex(1);
    p.options()->blockSetList->activated(1);
    EXPECT_EQ(m_boxes, (std::vector<std::string>{"Cannot open file C:\\Brikx\\blocs\\1c1.bmp."}));
    EXPECT_EQ(p.options()->previewPictures[1]->picture().toImage().pixel(5, 5),
              QImage(QString::fromStdString(m_prefix.hostC("Brikx/blocs/1b1.bmp").string())).pixel(5, 5));
    // The reference is piece a of the earlier set, compared here with piece d, so the seeded
    // pictures of one set must share their colour at (5, 5).
    EXPECT_EQ(p.options()->previewPictures[3]->picture().toImage().pixel(5, 5), after.pixel(5, 5)) << "set 3's d stays";
}
