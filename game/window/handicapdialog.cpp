/*
 * Builds a small two-field form whose text feeds the game model, and checks that text when the
 * player leaves. An edit in one field passes both texts to the model, so the two sides stay in
 * step without waiting for OK. okClick corrects the fields through that same signal, hides the
 * form and shows the game window again if one was set.
 */
#include "game/window/handicapdialog.h"

#include "game/rules/handicap.h"
#include "game/store/gamemodel.h"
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

HandicapDialog::HandicapDialog(GameModel& model, QWidget* parent) : Form(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Handicap!"));
    setBorderStyle(BorderStyle::Single);
    setPosition(Position::ScreenCenter);
    setClientSize(kClientWidth, kClientHeight);
    levelTitle = steelLabel(client(), "Starting level:", 16, 6);
    linesTitle = steelLabel(client(), "Number of lines:", 18, 30);
    levelField = new QLineEdit(QString::fromStdString(model.session().handicapLevel), client());
    levelField->setGeometry(159, 7, 25, 21);
    linesField = new QLineEdit(QString::fromStdString(model.session().handicapLines), client());
    linesField->setGeometry(159, 30, 25, 21);
    okButton = new EffectLabel(QStringLiteral("OK"), client());
    okButton->setAutoSize(false);
    okButton->setGeometry(54, 61, 86, 33);
    okButton->setFont(fonts::pixelFont("Times New Roman", 27));
    okButton->setTextColor(colors::kBlack);
    okButton->setEffect(TextEffect::Shadow);
    okButton->setShadowColor(colors::kGray);
    okButton->setAlignment(Qt::AlignCenter);
    connect(okButton, &EffectLabel::clicked, this, handler(this, &HandicapDialog::okClick));
    // Connected after both fields have their starting text, so filling them in above does not
    // write back to the model. The lambda reads both fields, whichever one changed.
    for (QLineEdit* field : {levelField, linesField}) {
        connect(field, &QLineEdit::returnPressed, this, handler(this, &HandicapDialog::okClick));
        connect(field, &QLineEdit::textChanged, this, [this] {
            m_model.setHandicapTexts(levelField->text().toStdString(), linesField->text().toStdString());
        });
    }
}

void HandicapDialog::okClick()
{
    std::string level = levelField->text().toStdString();
    std::string lines = linesField->text().toStdString();
    // Corrects the two strings in place: "15" and "20" come back as "1" and "0", while "14" and
    // "19" stay as typed.
    validateHandicapFields(level, lines);
    // setText emits textChanged when the text differs, and that is how a corrected value reaches
    // the model; nothing else here stores it.
    levelField->setText(QString::fromStdString(level));
    linesField->setText(QString::fromStdString(lines));
    Hide();
    if (m_gameWindow)
        m_gameWindow->Show();
}

void HandicapDialog::FormClose(CloseAction& action)
{
    // Refuses the close, because okClick is the place where the game window is shown again.
    action = CloseAction::None;
}

}  // namespace brikx::engine
