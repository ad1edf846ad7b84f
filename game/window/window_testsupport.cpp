/*
 * Gives window tests a repeatable world: settings and block pictures on disk, synthetic key
 * presses, pixel positions and grabbed images. A global environment writes the pictures once,
 * before any test runs. The fixture then builds a new application, game window and handicap dialog
 * for each test, with the fake services tied to the same model as the window. Settings pass
 * through the registry layer, so the fake's reload writes them there first and then has the model
 * read them back.
 */
#include "game/window/window_testsupport.h"

#include "game/store/store_testsupport.h"
#include "common/names.h"
#include "game/rules/pieces.h"
#include "game/store/feel.h"
#include "platform/registry.h"
#include "platform/winpath.h"
#include "toolkit/testsupport.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <cstdlib>

namespace brikx::test {

namespace {

// The block set the windows draw with is written once into the run's prefix.
class WindowEnvironment : public WindowsEnvironment {
public:
    WindowEnvironment() : WindowsEnvironment("window_test") {}
    void SetUp() override
    {
        WindowsEnvironment::SetUp();
        writeBlockSet("0");
    }
};

// Registered during static initialisation, ahead of the test run; GoogleTest takes ownership and
// deletes it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new WindowEnvironment);

}  // namespace

QColor pieceColor(char letter)
{
    const int i = engine::letterIndex(letter);
    // Only red varies, by 30 a letter: index 0 gives 30 and index 6 gives 210, so a pixel's colour
    // tells which letter was drawn.
    return QColor(30 + 30 * i, 160, 60);
}

std::filesystem::path installedFile(const std::string& name)
{
    return winpath::toHost("C:\\Brikx\\" + name);
}

void writeBlockSet(const std::string& set)
{
    std::filesystem::create_directories(installedFile("blocs"));
    for (int i = 0; i < engine::kLetterCount; ++i) {
        const char letter = engine::letterFromIndex(i);
        for (int rotation = 1; rotation <= 4; ++rotation) {
            const engine::Shape shape = *engine::PieceShapes(letter, rotation);
            int width = 0, height = 0;
            for (const engine::Offset& o : shape) {
                // The picture is cropped to the shape: a largest dx of 3 with every dy 0 gives 44
                // by 11 pixels.
                width = std::max(width, o.dx + 1);
                height = std::max(height, o.dy + 1);
            }
            QImage image(width * 11, height * 11, QImage::Format_RGB32);
            image.fill(Qt::white);
            for (const engine::Offset& o : shape)
                for (int y = 0; y < 11; ++y)
                    for (int x = 0; x < 11; ++x)
                        image.setPixelColor(o.dx * 11 + x, o.dy * 11 + y, pieceColor(letter));
            const std::string file = "blocs\\" + set + letter + char('0' + rotation) + ".bmp";
            // A failed assertion leaves only this function; the caller carries on.
            ASSERT_TRUE(image.save(QString::fromStdString(installedFile(file).string()), "BMP"));
        }
    }
}

void writeJoystickSetting(const char* value)
{
    Registry registry;
    registry.setRootKey(RootKey::LocalMachine);
    // Null removes the whole key, with every other setting in it, not just the joystick value.
    if (!value) {
        registry.deleteKey(names::kSettingsKey);
        return;
    }
    ASSERT_TRUE(registry.openKey(names::kSettingsKey, true));
    registry.writeString(names::kJoystick, value);
}

std::string readJoystickSetting()
{
    Registry registry;
    registry.setRootKey(RootKey::LocalMachine);
    if (!registry.openKeyReadOnly(names::kSettingsKey))
        return "<no key>";
    return registry.readString(names::kJoystick);
}

void fillRow(engine::Playfield& field, int y, int hole)
{
    // Columns run from 1 to 10, so hole 0 matches none and the row is full. A real hole is cleared
    // even if it was set before.
    for (int x = 1; x <= 10; ++x)
        field.setCell(x, y, x != hole);
}

void pressKey(QWidget& widget, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    // Delivered synchronously and straight to the widget, so its effects are there on return; no
    // release follows.
    QApplication::sendEvent(&widget, &press);
}

QImage snapshot(engine::GameWindow& window)
{
    return window.client()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool saveScreenshot(const QImage& image, const std::string& name)
{
    const char* folder = std::getenv("BRIKX_SCREENSHOTS");
    const std::filesystem::path dir = folder ? folder : ".";
    std::filesystem::create_directories(dir);
    return image.save(QString::fromStdString(dir.string()) + '/' + screenshotName(QString::fromStdString(name), image));
}

QPoint cellPixel(engine::PlayerId p, int x, int y)
{
    const int left = p == engine::PlayerId::One ? 102 : 429;
    // Player One's cell (1, 1) lies at (102, 101), Player Two's (10, 20) at (528, 310).
    return {11 * (x - 1) + left, 11 * y + 90};
}

void FakeServices::reloadSettings()
{
    calls.push_back("reloadSettings");
    // Without a model the call is still recorded, but the registry stays untouched.
    if (!model)
        return;
    Registry registry;
    registry.setRootKey(RootKey::LocalMachine);
    registry.openKey(names::kSettingsKey, true);
    const std::pair<const char*, std::string> values[] = {
        {names::kDrive, drive}, {names::kDirectory, directory}, {names::kMusic, music ? "on" : "off"},
        {names::kSound, sound ? "on" : "off"}, {names::kBloc, setIndex}, {names::kCom, "0"},
        {names::kIrq, "0"}, {names::kBaud, "0"}};
    for (const auto& [name, value] : values)
        registry.writeString(name, value);
    model->loadSettings();
}

void WindowTest::SetUp()
{
    m_app = std::make_unique<Application>(m_argc, m_argv);
    m_app->setTitle(QStringLiteral("Brikx"));
    m_app->setErrorBox([this](const QString&, const QString& text) { m_errors << text; });
    writeJoystickSetting("off");
    // The choices as they come, but a game that loses the focus plays on: a test's windows
    // come and go around it.
    FeelChoices quiet;
    quiet.focusPause = false;
    brikx::test::storeFeel(quiet);
    m_shell.model = &m_model;
    m_window = m_app->createForm<engine::GameWindow>(m_model, m_shell);
    m_dialog = m_app->createForm<engine::HandicapDialog>(m_model);
    m_window->setHandicapDialog(m_dialog);
    m_dialog->setGameWindow(m_window);
    // A fixed seed makes the controller's random sequence the same in each test.
    m_window->controller().random().reseed(7);
}

void WindowTest::TearDown()
{
    // Members die in reverse order of declaration, so m_app would otherwise outlive the model, the
    // services and the error list that its windows and error box refer to.
    m_app.reset();
}

void WindowTest::showWindow()
{
    m_window->Show();
}

}  // namespace brikx::test
