/*
 * Builds the Credits window from the entries in creditstext and ties its music to being shown and
 * hidden. The constructor lays out a turned notice, three headings and the column of names, with a
 * clickable link over each name that has an address. The window keeps pointers to the main menu
 * and the options window, which connectWindows() must set before the first show, as the show and
 * hide handlers use them unchecked.
 */
#include "game/shell/credits.h"

#include "common/names.h"
#include "game/shell/creditstext.h"
#include "game/shell/options.h"
#include "toolkit/application.h"
#include "toolkit/colors.h"
#include "toolkit/effectlabel.h"
#include "toolkit/fonts.h"
#include "toolkit/urllabel.h"

#include <QFontMetrics>

namespace brikx {

namespace {

// Left edge of the names; an entry's own offset is added, so an offset of 30 puts the name at x
// 298.
constexpr int kNameColumn = 268;

EffectLabel* heading(QWidget* parent, const QString& text, QRect at)
{
    return placedLabel(parent, text, at, fonts::pixelFont("Times New Roman", 21, fonts::Underline), colors::kGray);
}

}  // namespace

TForm3::TForm3()
{
    setWindowTitle("Credits");
    setClientSize(437, 271);
    setPosition(Position::ScreenCenter);

    // The large notice first, so the headings and names stand in front of it.
    LabelEffect7 = new EffectLabel(credits::rightsNotice(), this);
    LabelEffect7->setFont(fonts::pixelFont("Times New Roman", 24, fonts::Bold));
    LabelEffect7->setTextColor(colors::kSilver);
    LabelEffect7->setShadowColor(colors::kGray);
    LabelEffect7->setDepth(5);
    LabelEffect7->setAngle(30);
    LabelEffect7->setAutoSize(false);
    LabelEffect7->setGeometry(8, 34, 244, 229);

    LabelEffect1 = heading(this, "Programming/Music/Design:", {12, 3, 271, 33});
    LabelEffect2 = heading(this, "Additional Programming:", {10, 32, 271, 33});
    LabelEffect3 = heading(this, "Beta Testing:", {12, 61, 271, 33});

    for (const credits::Entry& entry : credits::creditsEntries()) {
        const bool linked = !entry.url.isEmpty();
        auto* name = new EffectLabel(entry.name, this);
        name->setFont(fonts::pixelFont("Times New Roman", 19, linked ? fonts::Underline : fonts::Regular));
        name->move(kNameColumn + entry.left, entry.top);
        names.push_back(name);
        // Names without an address stop here, so links is shorter than names and the two don't
        // match by index.
        if (!linked)
            continue;
        // A run of blanks over the name: the name shows through, the link takes the click.
        auto* link = new UrlLabel(this);
        link->setFont(name->font());
        const int blankWidth = QFontMetrics(name->font()).horizontalAdvance(' ');
        // As many blanks as fit the name's width: 50 pixels at 5 per blank give 10. The inner qMax
        // prevents a division by zero, the outer one keeps at least one blank to click.
        link->setText(QString(qMax(1, name->width() / qMax(1, blankWidth)), ' '));
        link->setUrl(entry.url);
        link->move(kNameColumn + entry.left, entry.top + 6);
        links.push_back(link);
    }

    Button1 = new EffectLabel("Back to Main Menu", this);
    Button1->setFont(fonts::pixelFont("Times New Roman", 24, fonts::Bold));
    Button1->setTextColor(colors::kTeal);
    Button1->setAutoSize(false);
    Button1->setGeometry(118, 243, 218, 33);
    Button1->setCursor(Qt::PointingHandCursor);
    connect(Button1, &EffectLabel::clicked, this, handler(this, &TForm3::Button1Click));
}

// Only stores the pointers; this class never deletes them.
void TForm3::connectWindows(Form* mainMenu, TForm4* options)
{
    m_mainMenu = mainMenu;
    m_options = options;
}

void TForm3::FormShow() { m_options->playScreenMusic(names::kCreditsMidi); }

void TForm3::FormHide() { m_options->stopMusic(); }

// Answers a close request with None, so leaving goes through the button, which also brings the
// main menu back.
void TForm3::FormClose(CloseAction& action) { action = CloseAction::None; }

void TForm3::Button1Click()
{
    Hide();
    m_mainMenu->Show();
}

}  // namespace brikx
