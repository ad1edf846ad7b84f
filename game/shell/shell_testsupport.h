// Test support for the game program's windows: a temporary prefix seeded with an installed
// tree (small tunes, a sound, four block sets, the help file, the settings key), and the five
// windows created in their order and wired as the main routine wires them.
#pragma once

#include "game/shell/creditswindow.h"
#include "game/shell/gameprogram.h"
#include "game/shell/gameshell.h"
#include "game/shell/mainmenu.h"
#include "game/shell/optionscore.h"
#include "game/shell/optionswindow.h"
#include "game/store/settings_testsupport.h"
#include "game/window/handicapdialog.h"
#include "game/window/gamewindow.h"

#include "platform/prefix.h"
#include "platform/testprefix.h"
#include "toolkit/application.h"
#include "media/mediafixtures.h"
#include "media/mediaplayer.h"
#include "toolkit/opendialog.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brikx::test {

namespace fs = std::filesystem;

inline void writeFile(const fs::path& file, const Bytes& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A tune of about SECONDS seconds at 120 beats a minute: quarter notes on PROGRAM.
inline Bytes tune(int seconds, unsigned char program, unsigned char firstNote)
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
inline void writeBlockSet(const fs::path& blocs, int set)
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
inline void seedInstallTree(const TempPrefix& prefix, const std::string& folder = "Brikx")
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
    seedInstalledKey(folder.empty() ? "C:" : "C:\\" + folder);
}

// The program's model and windows, made as main() makes them, and what the tests ask of them.
struct Program : GameProgram {
    using GameProgram::GameProgram;

    MediaPlayer& music() { return optionsCore->musicPlayer(); }
    // Which screen windows are visible, as "M C O G" letters; a window not made yet is not.
    std::string visible() const
    {
        const auto shown = [](const Form* window) { return window && window->isVisible(); };
        std::string out;
        out += shown(mainMenu) ? "M" : "";
        out += shown(m_credits) ? "C" : "";
        out += shown(m_options) ? "O" : "";
        out += shown(m_gameWindow) ? "G" : "";
        return out;
    }
};

// A test of the program: the application object with a recorder for error boxes (each box's
// text, the caption checked), in a fresh prefix.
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
    // Help makes the install directory current; the next test's prefix is another one.
    ~ShellTest() override
    {
        OpenDialog::setRunner({});
        std::error_code ignored;
        fs::current_path(m_startDirectory, ignored);
    }

    // Creates the windows and shows the main menu, as the message loop's first act does.
    Program& start()
    {
        m_program = std::make_unique<Program>(m_app);
        m_program->mainMenu->Show();
        return *m_program;
    }

    std::string installedFile(const std::string& sub) const { return "C:\\Brikx" + sub; }

    fs::path m_startDirectory = fs::current_path();
    TempPrefix m_prefix;
    int m_argc = 1;
    char m_name[16] = "shell_test";
    char* m_argv[2] = {m_name, nullptr};
    // The program goes after the application, whose windows read its model while they close.
    std::unique_ptr<Program> m_program;
    Application m_app{m_argc, m_argv};
    std::vector<std::string> m_boxes;
};

}  // namespace brikx::test
