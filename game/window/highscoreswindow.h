// The two small windows of the high-score table: the table itself ("High Scores", opened from
// the game window's menu and after a name was entered) and the dialog that asks a player who
// earned a place for a name. What they show comes from the store (game/shell/highscores.h).
#pragma once

#include "game/store/highscores.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brikx::engine {

class HighScoresWindow : public QDialog {
public:
    static constexpr int kClientWidth = 440;
    static constexpr int kClientHeight = 300;

    explicit HighScoresWindow(QWidget* parent);

    // Fills the ten rows from TABLE (best first); row HIGHLIGHT (0-based, -1 for none) stands
    // out as the game just played. Empty rows show a dash.
    void setTable(const std::vector<highscores::Entry>& table, int highlight = -1);

    // Row R's cells: rank, name, score, level, lines, date.
    QLabel* cell(int row, int column) const { return m_cells[std::size_t(row)][std::size_t(column)]; }
    QPushButton* okButton = nullptr;
    // Row R's "Watch" button, shown when the game of that row has its replay kept.
    QPushButton* watchButton(int row) const { return m_watch[std::size_t(row)]; }
    // Hears "Watch" pressed on a row (the table closes first), with the row's entry.
    std::function<void(const highscores::Entry& entry)> onWatch;
    // Whether a replay is kept with an entry (the model's): its Watch button shows only then.
    std::function<bool(const highscores::Entry& entry)> hasReplay;

private:
    std::array<std::array<QLabel*, 6>, highscores::kTableSize> m_cells{};
    std::array<QPushButton*, highscores::kTableSize> m_watch{};
    std::vector<highscores::Entry> m_table;
};

class NameDialog : public QDialog {
public:
    static constexpr int kClientWidth = 300;
    static constexpr int kClientHeight = 120;

    // SCORE is what the player earned, LASTNAME the name offered (all of it selected, so typing
    // replaces it and Enter keeps it).
    NameDialog(QWidget* parent, std::int64_t score, const QString& lastName);

    QLineEdit* nameField = nullptr;
    QPushButton* okButton = nullptr;

    // Runs the dialog: the cleaned name on OK, nullopt when it was closed or left empty.
    static std::optional<QString> ask(QWidget* parent, std::int64_t score, const QString& lastName);
};

}  // namespace brikx::engine
