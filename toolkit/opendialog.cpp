#include "toolkit/opendialog.h"

#include "platform/exception.h"
#include "platform/files.h"
#include "platform/winpath.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

namespace brikx {

namespace {

OpenDialog::Runner& runner()
{
    static OpenDialog::Runner instance;
    return instance;
}

}  // namespace

OpenDialog::OpenDialog(QObject* parent) : QObject(parent) {}

void OpenDialog::setRunner(Runner r) { runner() = std::move(r); }

QStringList OpenDialog::qtFilters() const
{
    const QStringList parts = m_filter.split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return filters;
}

bool OpenDialog::execute()
{
    const std::optional<QString> chosen = runner() ? runner()(*this) : runDialog();
    if (!chosen)
        return false;
    m_fileName = *chosen;
    return true;
}

std::optional<QString> OpenDialog::runDialog() const
{
    // Qt's own dialog rather than the desktop's: its edit field takes a typed name, and it
    // never changes the process's current directory.
    QFileDialog dialog(QApplication::activeWindow(), m_title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(qtFilters());
    std::string start = m_fileName.toStdString();
    try {
        const auto host = winpath::toHost(start.empty() ? winpath::currentDirectory() : start);
        if (start.empty() || directoryExists(start)) {
            dialog.setDirectory(QString::fromStdString(host.string()));
        } else {
            dialog.setDirectory(QString::fromStdString(host.parent_path().string()));
            dialog.selectFile(QString::fromStdString(host.filename().string()));
        }
    } catch (const Exception&) {
        // A stored name that is no path at all: open where the process stands.
    }
    // The file list's columns take the width their contents need, so that no name, size or
    // type is cut short ("10....KiB").
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(720, 420);
    if (auto* list = dialog.findChild<QTreeView*>()) {
        list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        list->header()->setStretchLastSection(false);
        list->header()->setMinimumSectionSize(60);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QString::fromStdString(winpath::fromHost(dialog.selectedFiles().first().toStdString()));
}

}  // namespace brikx
