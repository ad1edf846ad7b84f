#include "game/shell/mainmenu.h"

#include "assets/artwork.h"
#include "common/names.h"
#include "game/engine/gameports.h"
#include "game/shell/credits.h"
#include "game/shell/creditstext.h"
#include "game/shell/options.h"
#include "platform/exception.h"
#include "platform/winpath.h"
#include "toolkit/application.h"
#include "toolkit/banner.h"
#include "toolkit/colors.h"
#include "toolkit/effectlabel.h"
#include "toolkit/fonts.h"
#include "toolkit/image.h"

namespace brikx {

TMAIN::TMAIN()
{
    setWindowTitle("ORVEL");
    setClientSize(253, 168);
    setPosition(Position::ScreenCenter);
    setColor(colors::kSilver);

    Image1 = new Image(this);
    Image1->setGeometry(3, 4, 103, 85);
    Image1->setPicture(QPixmap::fromImage(artwork::image(artwork::kMenuLogo)));
    LabelEffect7 = new EffectLabel("BRIKX   1.0", this);
    LabelEffect7->setFont(fonts::pixelFont("Times New Roman", 27));
    LabelEffect7->setAutoSize(false);
    LabelEffect7->setGeometry(113, 6, 136, 33);
    Banner1 = new Banner(this);
    Banner1->setFont(fonts::pixelFont("Times New Roman", 12));
    Banner1->setTextColor(colors::kBlack);
    Banner1->setAlignment(Qt::AlignLeft);
    Banner1->setLines(credits::bannerLines());
    Banner1->setGeometry(110, 40, 141, 47);

    const auto button = [this](const char* text, QRect at, const char* hint) {
        return placedLabel(this, text, at, fonts::pixelFont("Times New Roman", 27), colors::kBlack, LabelRole::Button,
                           hint);
    };
    LabelEffect1 = button("Start", {3, 94, 61, 33}, "Start Game");
    LabelEffect2 = button("Options", {69, 94, 93, 33}, "Set Options");
    LabelEffect3 = button("Credits", {168, 94, 93, 33}, "Who's done it!");
    LabelEffect5 = button("Help", {61, 131, 61, 33}, "Need help?");
    LabelEffect5->setCursor(Qt::WhatsThisCursor);
    LabelEffect6 = button("Quit", {135, 131, 61, 33}, "Quit");

    connect(LabelEffect1, &EffectLabel::clicked, this, handler(this, &TMAIN::LabelEffect1Click));
    connect(LabelEffect2, &EffectLabel::clicked, this, handler(this, &TMAIN::LabelEffect2Click));
    connect(LabelEffect3, &EffectLabel::clicked, this, handler(this, &TMAIN::LabelEffect3Click));
    connect(LabelEffect5, &EffectLabel::clicked, this, handler(this, &TMAIN::LabelEffect5Click));
    connect(LabelEffect6, &EffectLabel::clicked, this, handler(this, &TMAIN::LabelEffect6Click));
}

void TMAIN::connectWindows(TForm3* credits, TForm4* options, GameWindowPort* gameWindow)
{
    m_credits = credits;
    m_options = options;
    m_gameWindow = gameWindow;
}

void TMAIN::FormShow()
{
    // Run as a routine: its failure abandons this handler too, so no menu music starts.
    m_options->FormShow();
    m_options->playScreenMusic(names::kIntroMidi);
}

void TMAIN::FormHide() { m_options->stopMusic(); }

void TMAIN::FormClose(CloseAction& action) { action = CloseAction::None; }

void TMAIN::LabelEffect1Click()
{
    Hide();
    m_gameWindow->form().Show();
}

void TMAIN::LabelEffect2Click()
{
    Hide();
    m_options->Show();
}

void TMAIN::LabelEffect3Click()
{
    Hide();
    m_credits->Show();
}

void TMAIN::LabelEffect5Click()
{
    try {
        winpath::setCurrentDirectory(m_options->installPath());
    } catch (const Exception&) {
        // The help file is then looked up wherever the process stands.
    }
    Application* app = Application::instance();
    app->helpContents();
    app->helpJump(QString());
}

void TMAIN::LabelEffect6Click()
{
    Hide();
    Close();
    Application::instance()->terminate();
}

}  // namespace brikx
