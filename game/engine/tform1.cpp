/*
 * Builds the small window in which the handicap for later games is typed, and checks the two
 * fields when it is left. The fields themselves are the store: the game window reads their text
 * when it starts a handicap game, so nothing is handed over on closing. Clicking the button and
 * pressing Enter both end in the same handler, which corrects the texts, hides this window and
 * shows the game window.
 */
#include "game/engine/tform1.h"

#include "game/engine/handicap.h"
#include "toolkit/application.h"
#include "toolkit/colors.h"
#include "toolkit/effectlabel.h"
#include "toolkit/fonts.h"

#include <QLineEdit>

namespace brikx::engine {

namespace {

EffectLabel* steelLabel(QWidget* parent, const char* caption, int left, int top)
{
    auto* label = placedLabel(parent, QString::fromLatin1(caption), {left, top, 142, 33},
                              fonts::pixelFont("Times New Roman", 19), colors::kTeal);
    label->setHighlightColor(colors::kAqua);
    label->setShadowColor(colors::kNavy);
    return label;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : Form(parent)
{
    setWindowTitle(QStringLiteral("Handicap!"));
    setBorderStyle(BorderStyle::Single);
    setPosition(Position::ScreenCenter);
    setClientSize(kClientWidth, kClientHeight);

    LabelEffect2 = steelLabel(client(), "Starting level:", 16, 6);
    LabelEffect1 = steelLabel(client(), "Number of lines:", 18, 30);
    Edit1 = new QLineEdit(QStringLiteral("1"), client());
    Edit1->setGeometry(159, 7, 25, 21);
    Edit2 = new QLineEdit(QStringLiteral("0"), client());
    Edit2->setGeometry(159, 30, 25, 21);

    Button1 = new EffectLabel(QStringLiteral("OK"), client());
    Button1->setAutoSize(false);
    Button1->setGeometry(54, 61, 86, 33);
    Button1->setFont(fonts::pixelFont("Times New Roman", 27));
    Button1->setTextColor(colors::kBlack);
    Button1->setEffect(TextEffect::Shadow);
    Button1->setShadowColor(colors::kGray);
    Button1->setAlignment(Qt::AlignCenter);

    connect(Button1, &EffectLabel::clicked, this, handler(this, &TForm1::Button1Click));
    // Button1 comes with its own connected handler, while Enter needs the guard written out
    // because the slot passes an argument.
    for (QLineEdit* edit : {Edit1, Edit2})
        connect(edit, &QLineEdit::returnPressed, this, [this] { guard([this] { Edit1KeyDown(kVkReturn); }); });
}

void TForm1::Button1Click()
{
    std::string level = Edit1->text().toStdString();
    std::string lines = Edit2->text().toStdString();
    // The check changes the two strings in place. They are written back so that the fields hold
    // the corrected values when a start reads them.
    validateHandicapFields(level, lines);
    Edit1->setText(QString::fromStdString(level));
    Edit2->setText(QString::fromStdString(lines));
    Hide();
    if (m_gameWindow)
        m_gameWindow->Show();
}

void TForm1::Edit1KeyDown(int key)
{
    if (key == kVkReturn)
        Button1Click();
}

void TForm1::FormClose(CloseAction& action)
{
    action = CloseAction::None;
}

}  // namespace brikx::engine
