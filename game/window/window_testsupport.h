// Shared set-up of the game window's tests: a fake of the program around the window that
// records what the window asks of it, an install tree of small block pictures in a temporary
// prefix, and a fixture holding the application object with an error recorder.
#pragma once

#include "game/match/matchsession.h"
#include "game/store/gamemodel.h"
#include "game/window/gameservices.h"
#include "game/rules/playfield.h"
#include "game/window/handicapdialog.h"
#include "game/window/playerinput.h"
#include "game/window/gamewindow.h"
#include "platform/exception.h"
#include "toolkit/application.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// GoogleTest prints texts as texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '[' << texts.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace brikx::test {

// The program around the game window, recording each call by name. Its reload writes the
// settings below into the store and loads them into the model, as the Options window does.
class FakeServices : public GameServices {
public:
    void reloadSettings() override;
    void playGameMusic() override
    {
        calls.push_back("playGameMusic");
        if (failMusic)
            throw Exception("The device is not ready");
    }
    void stopMusic() override { calls.push_back("stopMusic"); }
    void openEffectPlayer() override { calls.push_back("openEffectPlayer"); }
    void playRowClear() override
    {
        calls.push_back("playRowClear");
        if (failRowClear)
            throw Exception("No MCI device open");
    }
    void showOptions() override { calls.push_back("showOptions"); }
    void showMainMenu() override { calls.push_back("showMainMenu"); }

    std::vector<std::string> calls;
    GameModel* model = nullptr;
    std::string drive = "C:";
    std::string directory = "\\Brikx";
    std::string setIndex = "0";
    bool music = true;
    bool sound = true;
    bool failMusic = false;
    bool failRowClear = false;
};

// The landed-block picture's top-left pixel, and the wells' white.
inline const QColor kSquareTopLeft(18, 3, 74);
inline const QColor kWhite(255, 255, 255);

// The colour of the cells in the fixture's pictures of LETTER; the rest of a picture is white.
QColor pieceColor(char letter);
// Writes the 28 pictures of block set SET into C:\Brikx\blocs of the test prefix.
void writeBlockSet(const std::string& set);
// Host path of the install tree's file NAME (e.g. "blocs\\0a1.bmp").
std::filesystem::path installedFile(const std::string& name);
// Writes the settings key with its "joystick" value, or deletes the key when VALUE is null.
void writeJoystickSetting(const char* value);
std::string readJoystickSetting();

// Fills row Y of FIELD but for column HOLE (0: no hole).
void fillRow(engine::Playfield& field, int y, int hole = 0);

// A key pressed on WIDGET as the keyboard sends it: KEY, and TEXT for a key that types.
void pressKey(QWidget& widget, int key, const QString& text = QString());

// The client area's picture, as a player sees it.
QImage snapshot(engine::GameWindow& window);
// Saves IMAGE as NAME.png in the screenshot folder under build/ (made on first use); NAME@2x.png
// when IMAGE was grabbed at scale factor 2.
bool saveScreenshot(const QImage& image, const std::string& name);
// Player P's cell (x, y) top-left pixel in client coordinates.
QPoint cellPixel(engine::PlayerId p, int x, int y);

// Hears of each step of SESSION just before it runs (the moment a scripted source gives the
// actions due), for as long as it lives.
class BeforeEachStep : public engine::MatchListener {
public:
    BeforeEachStep(engine::MatchSession& session, std::function<void(std::int64_t step)> give)
        : m_session(session), m_give(std::move(give))
    {
        m_session.addListener(*this);
    }
    ~BeforeEachStep() override { m_session.removeListener(*this); }
    void beforeStep(std::int64_t step) override { m_give(step); }

private:
    engine::MatchSession& m_session;
    std::function<void(std::int64_t)> m_give;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Shows the window the way the main menu does.
    void showWindow();
    engine::Player& player(engine::PlayerId who) { return m_window->game().player(who); }
    // Sets the model's settings (install path, switches, block set) through the store.
    void reload() { m_shell.reloadSettings(); }

    int m_argc = 1;
    char m_name[16] = "window_test";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<Application> m_app;
    GameModel m_model;
    FakeServices m_shell;
    engine::GameWindow* m_window = nullptr;
    engine::HandicapDialog* m_dialog = nullptr;
    QStringList m_errors;
};

}  // namespace brikx::test
