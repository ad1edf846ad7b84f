/*
 * Lays out the Credits window once in its constructor and afterwards only reacts to being shown,
 * hidden, closed or left by its button. Names and addresses come from creditsEntries(), music goes
 * through OptionsCore, and the way back to the main menu goes through Screens. Both pointers start
 * out elsewhere and must arrive by connectWindows() before the window is first shown.
 */
#include "game/shell/creditswindow.h"

#include "common/names.h"
#include "game/shell/creditstext.h"
#include "game/shell/optionscore.h"
#include "game/shell/screens.h"
#include "toolkit/application.h"
#include "toolkit/colors.h"
#include "toolkit/effectlabel.h"
#include "toolkit/fonts.h"
#include "toolkit/urllabel.h"

#include <QFontMetrics>

namespace brikx {

namespace {

// Added to each entry's left offset to give the x position of its name and link.
constexpr int kNameColumn = 268;

EffectLabel* heading(QWidget* parent, const QString& text, QRect at)
{
    return placedLabel(parent, text, at, fonts::pixelFont("Times New Roman", 21, fonts::Underline), colors::kGray);
}

}  // namespace

CreditsWindow::CreditsWindow()
{
    setWindowTitle("Credits");
    setClientSize(437, 271);
    setPosition(Position::ScreenCenter);

    // The large notice first, so the headings and names stand in front of it.
    rightsNotice = new EffectLabel(credits::rightsNotice(), this);
    rightsNotice->setFont(fonts::pixelFont("Times New Roman", 24, fonts::Bold));
    rightsNotice->setTextColor(colors::kSilver);
    rightsNotice->setShadowColor(colors::kGray);
    rightsNotice->setDepth(5);
    rightsNotice->setAngle(30);
    rightsNotice->setAutoSize(false);
    rightsNotice->setGeometry(8, 34, 244, 229);

    programmingHeading = heading(this, "Programming/Music/Design:", {12, 3, 271, 33});
    additionalHeading = heading(this, "Additional Programming:", {10, 32, 271, 33});
    testingHeading = heading(this, "Beta Testing:", {12, 61, 271, 33});

    for (const credits::Entry& entry : credits::creditsEntries()) {
        // The address decides both the underline and whether a link is made, so a name looks
        // clickable only when it is.
        const bool linked = !entry.url.isEmpty();
        auto* name = new EffectLabel(entry.name, this);
        name->setFont(fonts::pixelFont("Times New Roman", 19, linked ? fonts::Underline : fonts::Regular));
        name->move(kNameColumn + entry.left, entry.top);
        nameLabels.push_back(name);
        if (!linked)
            continue;
        // A run of blanks over the name: the name shows through, the link takes the click.
        auto* link = new UrlLabel(this);
        // The link takes the name's font because the blanks are measured in that font; with
        // another one the run would be too short or too long.
        link->setFont(name->font());
        // The count is rounded down: a name 52 pixels wide with blanks of 5 gets 10 of them,
        // leaving the last 2 pixels uncovered.
        const int blankWidth = QFontMetrics(name->font()).horizontalAdvance(' ');
        link->setText(QString(qMax(1, name->width() / qMax(1, blankWidth)), ' '));
        link->setUrl(entry.url);
        // The link sits 6 pixels lower than the name it covers, at the same x.
        link->move(kNameColumn + entry.left, entry.top + 6);
        linkLabels.push_back(link);
    }

    mainMenuButton = new EffectLabel("Back to Main Menu", this);
    mainMenuButton->setFont(fonts::pixelFont("Times New Roman", 24, fonts::Bold));
    mainMenuButton->setTextColor(colors::kTeal);
    mainMenuButton->setAutoSize(false);
    mainMenuButton->setGeometry(118, 243, 218, 33);
    mainMenuButton->setCursor(Qt::PointingHandCursor);
    connect(mainMenuButton, &EffectLabel::clicked, this, handler(this, &CreditsWindow::mainMenuClick));
}

// Keeps both pointers without taking ownership, so the objects must outlive their use here.
void CreditsWindow::connectWindows(OptionsCore* options, Screens* screens)
{
    m_options = options;
    m_screens = screens;
}

void CreditsWindow::FormShow() { m_options->playScreenMusic(names::kCreditsMidi); }

void CreditsWindow::FormHide() { m_options->stopMusic(); }

// None means a close request does not end this window; mainMenuClick() is the exit.
void CreditsWindow::FormClose(CloseAction& action) { action = CloseAction::None; }

// This window is hidden before the main menu is asked for, so the two are not up together.
void CreditsWindow::mainMenuClick()
{
    Hide();
    m_screens->showMainMenu();
}

}  // namespace brikx
