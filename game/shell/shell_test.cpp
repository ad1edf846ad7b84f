// The game program's windows, wired as the main routine wires them, in a temporary prefix
// seeded with an installed tree: every screen change, the settings' load-and-save cycle, the
// music, the close refusals and screenshots of the three windows.
#include "game/shell/credits.h"
#include "game/shell/gameshell.h"
#include "game/shell/mainmenu.h"
#include "game/shell/options.h"
#include "game/shell/settings_testsupport.h"
#include "game/engine/tform1.h"
#include "game/engine/tform5.h"

#include "game/shell/creditstext.h"
#include "platform/prefix.h"
#include "platform/testprefix.h"
#include "platform/winpath.h"
#include "toolkit/application.h"
#include "toolkit/banner.h"
#include "toolkit/effectlabel.h"
#include "toolkit/helpviewer.h"
#include "toolkit/mediabar.h"
#include "toolkit/mediafixtures.h"
#include "toolkit/mediaplayer.h"
#include "toolkit/opendialog.h"
#include "toolkit/radiogroup.h"
#include "toolkit/testsupport.h"
#include "toolkit/urllabel.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace fs = std::filesystem;
using namespace brikx;
using namespace brikx::test;
using Mode = MediaPlayer::Mode;

namespace {

void writeFile(const fs::path& file, const Bytes& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A tune of about SECONDS seconds at 120 beats a minute: quarter notes on PROGRAM.
Bytes tune(int seconds, unsigned char program, unsigned char firstNote)
{
    Track t;
    t.ev(0, {0xC0, program});
    for (int i = 0; i < seconds * 2; ++i) {
        const auto note = static_cast<unsigned char>(firstNote + (i % 8));
        t.ev(0, {0x90, note, 100}).ev(480, {0x80, note, 0});
    }
    return smf(480, {t.end(0).bytes});
}

// Pictures of the rotation-1 sizes the block sets have, a colour a set.
void writeBlockSet(const fs::path& blocs, int set)
{
    const QColor colour = QColor::fromHsv(set * 80 % 360, 200, 230);
    for (char letter : {'a', 'b', 'c', 'd', 'e', 'f', 'g'}) {
        const QSize upright = letter == 'c' ? QSize(22, 22) : letter == 'd' ? QSize(11, 44) : QSize(22, 33);
        for (int rotation = 1; rotation <= 4; ++rotation) {
            const QSize size = rotation % 2 ? upright : upright.transposed();
            QImage image(size, QImage::Format_RGB32);
            image.fill(colour);
            const std::string name = std::to_string(set) + letter + std::to_string(rotation) + ".bmp";
            ASSERT_TRUE(image.save(QString::fromStdString((blocs / name).string()), "BMP"));
        }
    }
}

// The install tree C:\Brikx as the installer leaves it, with the settings key.
void seedInstallTree(const TempPrefix& prefix, const std::string& folder = "Brikx")
{
    const fs::path root = prefix.hostC(folder);
    writeFile(root / "midi" / "intro.mid", tune(1, 0, 60));
    writeFile(root / "midi" / "credits.mid", tune(1, 11, 64));
    writeFile(root / "midi" / "orvel1.mid", tune(1, 24, 55));
    writeFile(root / "midi" / "second.mid", tune(1, 40, 50));
    writeFile(root / "waves" / "move.wav", wave(ramp(kRate / 5)));
    fs::create_directories(root / "blocs");
    for (int set = 0; set < 4; ++set)
        writeBlockSet(root / "blocs", set);
    const std::string help = "<html><body><a name=\"contents\"></a><h1>Brikx</h1></body></html>";
    writeFile(root / "brikx.hlp", Bytes(help.begin(), help.end()));
    seedInstalledKey("C:\\" + folder);
}

// The program's windows, created in their order and wired as main() wires them.
struct Program {
    TMAIN* MAIN;
    TForm3* Form3;
    TForm4* Form4;
    std::unique_ptr<ShellServices> shell;
    engine::TForm5* Form5;
    engine::TForm1* Form1;

    explicit Program(Application& app)
    {
        MAIN = app.createForm<TMAIN>();
        Form3 = app.createForm<TForm3>();
        Form4 = app.createForm<TForm4>();
        shell = std::make_unique<ShellServices>(MAIN, Form4);
        Form5 = app.createForm<engine::TForm5>(*shell);
        Form1 = app.createForm<engine::TForm1>();
        Form5->setHandicapDialog(Form1);
        Form1->setGameWindow(Form5);
        MAIN->connectWindows(Form3, Form4, Form5);
        Form3->connectWindows(MAIN, Form4);
        Form4->connectWindows(MAIN, Form5);
    }

    MediaPlayer& music() { return Form4->musicPlayer(); }
    // Which screen windows are visible, as "M C O G" letters.
    std::string visible() const
    {
        std::string out;
        out += MAIN->isVisible() ? "M" : "";
        out += Form3->isVisible() ? "C" : "";
        out += Form4->isVisible() ? "O" : "";
        out += Form5->isVisible() ? "G" : "";
        return out;
    }
};

class ShellTest : public ::testing::Test {
protected:
    ShellTest()
    {
        prefix::ensure();
        m_app.setTitle("BRIKX 1.0");
        m_app.setHelpFile("brikx.hlp");
        m_app.setErrorBox([this](const QString& caption, const QString& text) {
            EXPECT_EQ(caption, "BRIKX 1.0");
            m_boxes.push_back(text.toStdString());
        });
    }
    ~ShellTest() override { OpenDialog::setRunner({}); }

    Program& start()
    {
        m_program = std::make_unique<Program>(m_app);
        m_program->MAIN->Show();
        return *m_program;
    }

    std::string installedFile(const std::string& sub) const { return "C:\\Brikx" + sub; }

    TempPrefix m_prefix;
    int m_argc = 1;
    char m_name[16] = "shell_test";
    char* m_argv[2] = {m_name, nullptr};
    Application m_app{m_argc, m_argv};
    std::vector<std::string> m_boxes;
    std::unique_ptr<Program> m_program;
};

}  // namespace

TEST_F(ShellTest, StartUpLoadsTheSettingsAndPlaysTheMenuMusic)
{
    seedInstallTree(m_prefix);
    Program& p = start();
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
    EXPECT_EQ(p.visible(), "M");
    EXPECT_EQ(p.MAIN->windowTitle(), "ORVEL");
    EXPECT_EQ(p.Form4->RadioGroup1->itemIndex(), 0);
    EXPECT_EQ(p.Form4->RadioGroup2->itemIndex(), 0);
    EXPECT_EQ(p.Form4->ComboBox1->count(), 4);
    EXPECT_EQ(p.Form4->ComboBox1->currentText(), "Set 1");
    EXPECT_EQ(p.Form4->Edit2->text(), "C:\\Brikx\\midi\\orvel1.mid");
    EXPECT_EQ(p.Form5->Edit1->text(), "0");
    EXPECT_EQ(p.Form5->Edit2->text(), "0");
    EXPECT_EQ(p.Form4->Images[0]->size(), QSize(22, 33));
    EXPECT_EQ(p.Form4->Images[2]->size(), QSize(22, 22));
    EXPECT_EQ(p.Form4->Images[3]->size(), QSize(11, 44));
    EXPECT_EQ(p.music().fileName(), installedFile("\\midi\\intro.mid"));
    EXPECT_EQ(p.music().mode(), Mode::Playing);
    EXPECT_TRUE(p.Form4->effectPlayer().isOpen());
    EXPECT_EQ(p.Form4->effectPlayer().fileName(), installedFile("\\waves\\move.wav"));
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
    const std::vector<Row> rows = {
        {"main menu Credits", [&] { p.MAIN->LabelEffect3->clicked(); }, "C", credits},
        {"Credits Back to Main Menu", [&] { p.Form3->Button1->clicked(); }, "M", intro},
        {"main menu Options", [&] { p.MAIN->LabelEffect2->clicked(); }, "O", ""},
        {"Options Back to Main Menu", [&] { p.Form4->Button1->clicked(); }, "M", intro},
        {"main menu Start", [&] { p.MAIN->LabelEffect1->clicked(); }, "G", ""},
        {"game window Options", [&] { p.Form5->Options1->trigger(); }, "O", ""},
        {"Options Go to Game", [&] { p.Form4->Button5->clicked(); }, "G", ""},
        {"game window Exit", [&] { p.Form5->exit1->trigger(); }, "M", intro},
        {"main menu Help", [&] { p.MAIN->LabelEffect5->clicked(); }, "M", intro},
        {"main menu Quit", [&] { p.MAIN->LabelEffect6->clicked(); }, "", ""},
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

TEST_F(ShellTest, EveryWindowRefusesToClose)
{
    seedInstallTree(m_prefix);
    Program& p = start();
    const std::vector<std::pair<const char*, Form*>> windows = {
        {"main menu", p.MAIN}, {"Credits", p.Form3}, {"Options", p.Form4}, {"game window", p.Form5}};
    for (const auto& [name, window] : windows) {
        window->Show();
        window->Close();
        EXPECT_TRUE(window->isVisible()) << name << ": Close";
        // The close box and Alt+F4 reach the window as a close event.
        test::pressCloseBox(*window);
        EXPECT_TRUE(window->isVisible()) << name << ": close box";
    }
    EXPECT_FALSE(m_app.terminated());
}
