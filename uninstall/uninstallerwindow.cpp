/*
 * Carries out the uninstallation behind a single window, step by step on the GUI thread. The
 * constructor lays out the status lines and two buttons that share one place, and startClick runs
 * the steps in a fixed order, handing the directory taken from the registry in step two to the
 * purger's copy and the file deletion. The run also prepares the purger launcher, but only leave
 * starts it, reached from Exit or from closing the window once uninstallDone is set. An exception
 * in a step skips everything after it, so Start stays visible and uninstallDone stays false.
 */
#include "uninstall/uninstallerwindow.h"

#include "common/names.h"
#include "platform/registry.h"
#include "platform/sysinfo.h"
#include "toolkit/application.h"
#include "uninstall/steps.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace brikx::uninstall {

namespace {

QLabel* makeLabel(QWidget* parent, int top, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->move(8, top);
    label->adjustSize();
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* text)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    // Both buttons take this same rectangle, so only one may be visible at a time.
    button->setGeometry(4, 132, 445, 25);
    return button;
}

}  // namespace

UninstallerWindow::UninstallerWindow() : programFolder(sysinfo::programDirectory())
{
    setWindowTitle(QStringLiteral("Brikx Uninstaller"));
    setBorderStyle(BorderStyle::Single);
    setPosition(Position::ScreenCenter);
    setClientSize(454, 161);
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPixelSize(11);
    setFont(formFont);

    startButton = makeButton(this, "Start uninstallation of Brikx!");
    exitButton = makeButton(this, "Exit");
    exitButton->hide();

    statusPanel = new QFrame(this);
    statusPanel->setGeometry(4, 4, 445, 121);
    statusPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusPanel->setLineWidth(1);
    QFont panelFont(QStringLiteral("Times New Roman"));
    panelFont.setPixelSize(16);
    panelFont.setBold(true);
    statusPanel->setFont(panelFont);
    QPalette black = statusPanel->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    statusPanel->setPalette(black);

    linksStatus = makeLabel(statusPanel, 8, "1. Remove link from Programs folder");
    registryStatus = makeLabel(statusPanel, 36, "2. Remove registry entries");
    filesStatus = makeLabel(statusPanel, 64, "3. Delete files");
    entryStatus = makeLabel(statusPanel, 92, "4. Delete \"Add/Remove Programs\" entry");

    // Start is first in the tab order, so it has the focus when the window opens.
    setTabOrder(startButton, exitButton);
    startButton->setFocus();
    connect(startButton, &QPushButton::clicked, this, handler(this, &UninstallerWindow::startClick));
    connect(exitButton, &QPushButton::clicked, this, handler(this, &UninstallerWindow::exitClick));

    // The launcher is complete only after startClick has added the folder and the parameter. It
    // does not wait, since the purger's work includes the file of this very program.
    purgerLauncher.SetExeName(names::kPurgerExe);
    purgerLauncher.SetWait(false);
    purgerLauncher.SetWindowState(FormState::Minimized);
}

void UninstallerWindow::setStatus(QLabel* label, const QString& text, const QColor& color)
{
    label->setText(text);
    // A default QColor is invalid, so a progress text keeps the colour the label already has; in a
    // second run that may be the green or red of the first.
    if (color.isValid()) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, color);
        label->setPalette(pal);
    }
    // No layout manages the labels, so a longer text would be cut off at the old width.
    label->adjustSize();
    label->repaint();
    repaint();
}

void UninstallerWindow::startClick()
{
    Registry registry;
    // Before the first deletion: only the installation this uninstaller belongs to is removed.
    requireRunningFrom(registeredInstallDirectory(registry), programFolder);
    setStatus(linksStatus, QStringLiteral("1. Removing link from Programs folder ..."));
    if (removeProgramLinks(registry))
        setStatus(linksStatus, QStringLiteral("1. Link removed from start menu!"), kSucceeded);
    else
        setStatus(linksStatus, QStringLiteral("1. Link could not be removed from start menu"), kFailed);

    // The settings key is gone after this call, so the later steps depend on the returned string.
    const std::string installDir = takeInstallDirectory(registry);
    setStatus(registryStatus, QStringLiteral("2. Registry entries successfully removed"), kSucceeded);

    const std::string windowsDir = sysinfo::windowsDirectory();
    // The copy must precede the deletion below, which can remove Purger.exe along with the other
    // installed files.
    copyPurger(installDir, windowsDir);
    purgerLauncher.SetExePath(windowsDir);
    // One parameter, quoted so that a path with blanks stays one argument; set rather than
    // added, so that a second run after a failure does not start the purger with the first's.
    purgerLauncher.SetExeParams({"\"" + installDir + "\\" + names::kUninstallExe + "\""});

    const bool filesGone = deleteInstalledFiles(installDir, [this](const std::string& path) {
        setStatus(filesStatus, QStringLiteral("3. Deleting file: ") + QString::fromStdString(path));
    });
    // A false result only turns the line red; the run goes on and still counts as done.
    if (filesGone)
        setStatus(filesStatus, QStringLiteral("3. Files deleted successfully"), kSucceeded);
    else
        setStatus(filesStatus, QStringLiteral("3. Files could not be removed: log file is missing or corrupt!"),
                  kFailed);

    deleteUninstallEntry(registry);
    setStatus(entryStatus, QStringLiteral("4. \"Add/Remove Programs\" entry deleted"), kSucceeded);

    startButton->hide();
    exitButton->show();
    uninstallDone = true;
}

void UninstallerWindow::leave()
{
    // If the start throws, terminate is not reached and uninstallDone stays true, so Exit can be
    // pressed again.
    purgerLauncher.Execute();
    Application::instance()->terminate();
}

void UninstallerWindow::exitClick()
{
    leave();
}

void UninstallerWindow::FormActivate()
{
    uninstallDone = false;
}

void UninstallerWindow::FormClose(CloseAction& action)
{
    (void)action;
    if (uninstallDone)
        leave();
}

}  // namespace brikx::uninstall
