/*
 * Lays out the main menu and turns mouse clicks and keys into changes of screen. A button clicked
 * or pressed with Enter emits the same signal; the Start, Options and Credits handlers hide the
 * menu and then ask Screens for the next window. Showing the menu reloads the settings and starts
 * its music, hiding it stops the music, both through OptionsCore, so connectWindows() must run
 * before the first show. The keyboard keeps its place in m_current, an index into the five
 * buttons.
 */
#include "game/shell/mainmenu.h"

#include "assets/artwork.h"
#include "common/names.h"
#include "game/shell/creditstext.h"
#include "game/shell/optionscore.h"
#include "game/shell/screens.h"
#include "game/store/gamemodel.h"
#include "platform/exception.h"
#include "platform/winpath.h"
#include "toolkit/application.h"
#include "toolkit/banner.h"
#include "toolkit/colors.h"
#include "toolkit/effectlabel.h"
#include "toolkit/fonts.h"
#include "toolkit/image.h"

#include <QFontMetrics>
#include <QKeyEvent>

namespace brikx {

namespace {

// The title: in its font's size as designed, a little less where the face runs wider than the
// one the window was laid out with, so that "1.0" is never cut at the window's edge (raised
// text needs a few pixels more than its letters). The size is found when the title is first
// drawn, once the menu is on screen: looking the face up while the menu is made held up its
// appearance.
class TitleLabel : public EffectLabel {
public:
    using EffectLabel::EffectLabel;

protected:
    // Const, so the measured size is kept in mutable members: it is worked out again only when
    // font, text or width has changed since the last call.
    TextLook look() const override
    {
        TextLook look = EffectLabel::look();
        if (look.font != m_measuredFont || text() != m_measuredText || width() != m_measuredWidth) {
            m_measuredFont = look.font;
            m_measuredText = text();
            m_measuredWidth = width();
            QFont font = look.font;
            m_pixels = font.pixelSize();
            // Steps down a pixel at a time until the text plus 6 spare pixels fits. At the
            // designed width of 136 the letters may take 130; starting from 27, the sizes 27 to 22
            // are tried, and 21 is accepted unmeasured.
            for (; m_pixels > kSmallestPixels; --m_pixels) {
                font.setPixelSize(m_pixels);
                if (QFontMetrics(font).horizontalAdvance(text()) + 6 <= width())
                    break;
            }
        }
        look.font.setPixelSize(m_pixels);
        return look;
    }

private:
    static constexpr int kSmallestPixels = 21;
    mutable QFont m_measuredFont;
    mutable QString m_measuredText;
    // No widget is -1 wide, so the first look() measures.
    mutable int m_measuredWidth = -1;
    mutable int m_pixels = 0;
};

}  // namespace

MainMenu::MainMenu(GameModel& model) : m_model(model)
{
    setWindowTitle("ORVEL");
    setClientSize(253, 168);
    setPosition(Position::ScreenCenter);
    setColor(colors::kSilver);
    // Lets the window itself take the keyboard focus, so that arrows and Enter reach
    // keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);

    logo = new Image(this);
    logo->setGeometry(3, 4, 103, 85);
    logo->setPicture(QPixmap::fromImage(artwork::image(artwork::kMenuLogo)));
    titleLabel = new TitleLabel("BRIKX   1.0", this);
    // Keeps the width given below fixed: look() fits the font to the label, not the label to the
    // text.
    titleLabel->setAutoSize(false);
    titleLabel->setFont(fonts::pixelFont("Times New Roman", 27));
    titleLabel->setGeometry(113, 6, 136, 33);
    banner = new Banner(this);
    banner->setFont(fonts::pixelFont("Times New Roman", 12));
    banner->setTextColor(colors::kBlack);
    banner->setAlignment(Qt::AlignLeft);
    banner->setLines(credits::bannerLines());
    banner->setGeometry(110, 40, 141, 47);

    const auto button = [this](const char* text, QRect at, const char* hint) {
        return placedLabel(this, text, at, fonts::pixelFont("Times New Roman", 27), colors::kBlack, LabelRole::Button,
                           hint);
    };
    startButton = button("Start", {3, 94, 61, 33}, "Start Game");
    optionsButton = button("Options", {69, 94, 93, 33}, "Set Options");
    creditsButton = button("Credits", {168, 94, 93, 33}, "Who's done it!");
    helpButton = button("Help", {61, 131, 61, 33}, "Need help?");
    helpButton->setCursor(Qt::WhatsThisCursor);
    quitButton = button("Quit", {135, 131, 61, 33}, "Quit");

    connect(startButton, &EffectLabel::clicked, this, handler(this, &MainMenu::startClick));
    connect(optionsButton, &EffectLabel::clicked, this, handler(this, &MainMenu::optionsClick));
    connect(creditsButton, &EffectLabel::clicked, this, handler(this, &MainMenu::creditsClick));
    connect(helpButton, &EffectLabel::clicked, this, handler(this, &MainMenu::helpClick));
    connect(quitButton, &EffectLabel::clicked, this, handler(this, &MainMenu::quitClick));
}

void MainMenu::connectWindows(OptionsCore* options, Screens* screens)
{
    m_options = options;
    m_screens = screens;
}

void MainMenu::FormShow()
{
    // Run as a routine: its failure abandons this handler too, so no menu music starts.
    m_options->loadSettings();
    m_options->playScreenMusic(names::kIntroMidi);
}

void MainMenu::FormHide() { m_options->stopMusic(); }

// None refuses a request to close, so closing the window does not end the program; quitClick()
// does that with terminate().
void MainMenu::FormClose(CloseAction& action) { action = CloseAction::None; }

void MainMenu::startClick()
{
    // Hidden first, so that FormHide() stops the menu music before the next screen uses the same
    // player.
    Hide();
    m_screens->showGameWindow();
}

void MainMenu::optionsClick()
{
    Hide();
    m_screens->showOptions();
}

void MainMenu::creditsClick()
{
    Hide();
    m_screens->showCredits();
}

void MainMenu::helpClick()
{
    try {
        winpath::setCurrentDirectory(m_model.installPath());
    } catch (const Exception&) {
        // The help file is then looked up wherever the process stands.
    }
    Application* app = Application::instance();
    app->helpContents();
    app->helpJump(QString());
}

void MainMenu::quitClick()
{
    Hide();
    Close();
    Application::instance()->terminate();
}

void MainMenu::keyPressEvent(QKeyEvent* event)
{
    // The order sets what m_current means and has to match the array in showCurrent().
    EffectLabel* const buttons[] = {startButton, optionsButton, creditsButton, helpButton, quitButton};
    constexpr int count = 5;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        // Going back from no button lands on Start. Adding count - 1 steps back without going
        // negative: 3 gives 2, and 0 gives 4, Quit.
        m_current = m_current < 0 ? 0 : (m_current + count - 1) % count;
        showCurrent();
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        // No button needs no case of its own here: -1 becomes 0, Start, and 4 wraps round to 0.
        m_current = (m_current + 1) % count;
        showCurrent();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter does nothing until an arrow key has picked a button.
        if (m_current >= 0)
            guard([&] { emit buttons[m_current]->clicked(); });
        return;
    default:
        Form::keyPressEvent(event);
    }
}

void MainMenu::showCurrent()
{
    EffectLabel* const buttons[] = {startButton, optionsButton, creditsButton, helpButton, quitButton};
    for (int i = 0; i < 5; ++i)
        buttons[i]->setTextColor(i == m_current ? colors::kMaroon : colors::kBlack);
}

}  // namespace brikx
