// The file-open dialog: a title, a filter in the classic form ("Midi Files|*.mid", pairs of a
// description and patterns separated by bars) and a file name, which is both where the dialog
// opens and, after the player has chosen, the chosen file (a Windows path). The file name is
// typed in a plain edit field, and the process's current directory is left as it was.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace brikx {

class OpenDialog : public QObject {
    Q_OBJECT

public:
    explicit OpenDialog(QObject* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QString filter() const { return m_filter; }
    void setFilter(const QString& filter) { m_filter = filter; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }

    // Runs the dialog modally. True when the player chose a file, which is then fileName();
    // false when cancelled, with fileName() unchanged.
    bool execute();

    // The filter as Qt writes it: "Midi Files (*.mid)".
    QStringList qtFilters() const;

    // Replaces the dialog, e.g. with a test's choice: the runner gets the dialog and returns the
    // chosen Windows path, or nothing for a cancel. An empty function restores the dialog.
    using Runner = std::function<std::optional<QString>(const OpenDialog&)>;
    static void setRunner(Runner runner);

private:
    std::optional<QString> runDialog() const;

    QString m_title;
    QString m_filter;
    QString m_fileName;
};

}  // namespace brikx
