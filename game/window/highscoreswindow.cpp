/*
 * Shows the high-score table and asks for the name that goes into it. The table window creates its
 * labels and Watch buttons once, and setTable later refills them and keeps a copy of the entries,
 * which the Watch buttons read by row number. The name dialog is run through its static ask, which
 * cleans the typed text before deciding whether there is a name at all. Neither class stores a
 * score itself; results go back through onWatch or the return value.
 */
#include "game/window/highscoreswindow.h"

#include "game/store/scorereplays.h"
#include "toolkit/application.h"
#include "toolkit/colors.h"
#include "toolkit/fonts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace brikx::engine {

namespace {

// Column left edges and widths of the table: rank, name, score, level, lines, date.
constexpr int kLeft[6] = {6, 34, 150, 218, 258, 304};
// Each column must end before the next begins: the name runs from 34 to 34 + 112 = 146, with the
// score starting at 150. The date ends at 376, just short of the Watch buttons at 382.
constexpr int kWidth[6] = {24, 112, 62, 34, 38, 72};
// Ten rows of 20 from here end at 240, which leaves room above the OK button at 300 - 38 = 262.
constexpr int kRowTop = 40;
constexpr int kRowHeight = 20;
const char* const kHeadings[6] = {"", "Name", "Score", "Level", "Lines", "Date"};

// Makes one table cell placed by its column; the parent widget owns it.
QLabel* label(QWidget* parent, const QString& text, int column, int top, bool bold)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(kLeft[column], top, kWidth[column], kRowHeight);
    l->setFont(fonts::pixelFont("MS Sans Serif", 11, bold ? fonts::Bold : fonts::Regular));
    // Rank, score, level and lines are set to the right so that their digits line up; name and
    // date start at the left.
    const bool number = column == 0 || column == 2 || column == 3 || column == 4;
    l->setAlignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return l;
}

}  // namespace

HighScoresWindow::HighScoresWindow(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("High Scores"));
    setFixedSize(kClientWidth, kClientHeight);
    // While the table is open the game window takes no menu pick and no key: no game starts
    // behind it, and no name prompt can come up over it.
    setWindowModality(Qt::WindowModal);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colors::kWhite);
    setPalette(pal);
    setAutoFillBackground(true);

    for (int c = 0; c < 6; ++c)
        label(this, QString::fromLatin1(kHeadings[c]), c, 12, true);
    // The cells start out empty and get their text from setTable, called at the end of the
    // constructor.
    for (std::size_t r = 0; r < highscores::kTableSize; ++r)
        for (int c = 0; c < 6; ++c)
            m_cells[r][std::size_t(c)] = label(this, QString(), c, kRowTop + int(r) * kRowHeight, false);

    for (std::size_t r = 0; r < highscores::kTableSize; ++r) {
        m_watch[r] = new QPushButton(QStringLiteral("Watch"), this);
        m_watch[r]->setGeometry(382, kRowTop + int(r) * kRowHeight + 1, 52, kRowHeight - 2);
        m_watch[r]->setFont(fonts::pixelFont("MS Sans Serif", 11));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // press a focused Watch button. This keeps Enter for OK.
        m_watch[r]->setAutoDefault(false);
        m_watch[r]->setToolTip(QStringLiteral("Watch the replay of this game"));
        m_watch[r]->setVisible(false);
        // Captures the row number by value and looks the entry up at the click, so the button
        // follows whatever table was set last. A row past the end of the table does nothing.
        connect(m_watch[r], &QPushButton::clicked, this, [this, r] {
            if (r >= m_table.size())
                return;
            // Copied before the window closes, so the entry stays valid even if the handler sets a
            // new table, which replaces m_table.
            const highscores::Entry entry = m_table[r];
            accept();
            // Calling an empty std::function throws, so an unset handler is passed over.
            if (onWatch)
                guard([&] { onWatch(entry); });
        });
    }

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setGeometry((kClientWidth - 75) / 2, kClientHeight - 38, 75, 25);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    // Gives the rows their rank and dash before a first table arrives.
    setTable({});
}

void HighScoresWindow::setTable(const std::vector<highscores::Entry>& table, int highlight)
{
    m_table = table;
    // Goes over all rows, not just the filled ones, so entries of a longer earlier table are
    // wiped. Entries beyond kTableSize are not shown.
    for (std::size_t r = 0; r < highscores::kTableSize; ++r) {
        const bool filled = r < table.size();
        m_watch[r]->setVisible(filled && scorereplays::has(table[r]));
        // An empty row still has its rank: with one entry, the second row reads "2." and "-", and
        // the other cells are blank.
        QStringList texts{QString::number(r + 1) + '.', QStringLiteral("-"), QString(), QString(), QString(), QString()};
        if (filled) {
            const highscores::Entry& e = table[r];
            texts = {QString::number(r + 1) + '.', QString::fromStdString(e.name), QString::number(e.score),
                     QString::number(e.level), QString::number(e.lines), QString::fromStdString(e.date)};
        }
        for (std::size_t c = 0; c < 6; ++c) {
            QLabel* l = m_cells[r][c];
            l->setText(texts[int(c)]);
            QPalette pal = l->palette();
            // Row numbers start at 0, so a highlight of -1 matches none. Colour and weight are set
            // for both cases, which takes the mark off a row highlighted by an earlier call.
            pal.setColor(QPalette::WindowText, int(r) == highlight ? colors::kMaroon : colors::kBlack);
            l->setPalette(pal);
            l->setFont(fonts::pixelFont("MS Sans Serif", 11, int(r) == highlight ? fonts::Bold : fonts::Regular));
        }
    }
}

NameDialog::NameDialog(QWidget* parent, std::int64_t score, const QString& lastName) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("High Score"));
    setFixedSize(kClientWidth, kClientHeight);
    auto* text = new QLabel(QStringLiteral("Your score of %1 is one of the ten best!\nEnter your name:").arg(score), this);
    text->setGeometry(12, 10, kClientWidth - 24, 36);
    text->setFont(fonts::pixelFont("MS Sans Serif", 11));
    nameField = new QLineEdit(lastName, this);
    nameField->setGeometry(12, 52, kClientWidth - 24, 22);
    nameField->setFont(fonts::pixelFont("MS Sans Serif", 11));
    nameField->setMaxLength(int(highscores::kNameCapacity));
    nameField->selectAll();
    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setGeometry((kClientWidth - 75) / 2, 86, 75, 25);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Blocks until the dialog is closed. Cancelling and a blank name give the same nullopt, so a
// caller cannot tell them apart.
std::optional<QString> NameDialog::ask(QWidget* parent, std::int64_t score, const QString& lastName)
{
    NameDialog dialog(parent, score, lastName);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Cleaned first, then tested: three spaces become an empty name and count as no answer, and "
    // Bob  " is returned as "Bob".
    const std::string name = highscores::cleanName(dialog.nameField->text().toStdString());
    if (name.empty())
        return std::nullopt;
    return QString::fromStdString(name);
}

}  // namespace brikx::engine
