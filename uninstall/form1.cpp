/*
 * Lays out the uninstaller's window by hand and drives the functions of steps.h from its Start
 * button. StartClick() runs them in a fixed order, shows each result through setStatus() and
 * meanwhile gives Revivad the purger's folder and parameter. Only a run that reaches its end sets
 * UninstallDone, and leave(), reached from Exit or from closing the window after such a run, then
 * executes Revivad.
 */
#include "uninstall/form1.h"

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

// Both buttons get the same rectangle, so hiding one and showing the other swaps them in place.
QPushButton* makeButton(QWidget* parent, const char* text)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setGeometry(4, 132, 445, 25);
    return button;
}

}  // namespace

TForm1::TForm1()
{
    setWindowTitle(QStringLiteral("Brikx Uninstaller"));
    setBorderStyle(BorderStyle::Single);
    setPosition(Position::ScreenCenter);
    setClientSize(454, 161);
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPixelSize(11);
    setFont(formFont);

    Start = makeButton(this, "Start uninstallation of Brikx!");
    Bye = makeButton(this, "Exit");
    Bye->hide();

    Panel1 = new QFrame(this);
    Panel1->setGeometry(4, 4, 445, 121);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);
    QFont panelFont(QStringLiteral("Times New Roman"));
    panelFont.setPixelSize(16);
    panelFont.setBold(true);
    // Set before the labels are made: they inherit this font, and adjustSize() in makeLabel()
    // measures their text with it.
    Panel1->setFont(panelFont);
    QPalette black = Panel1->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    Panel1->setPalette(black);

    Label1 = makeLabel(Panel1, 8, "1. Remove link from Programs folder");
    Label2 = makeLabel(Panel1, 36, "2. Remove registry entries");
    Label3 = makeLabel(Panel1, 64, "3. Delete files");
    Label4 = makeLabel(Panel1, 92, "4. Delete \"Add/Remove Programs\" entry");

    // Start is first in the tab order, so it has the focus when the window opens.
    setTabOrder(Start, Bye);
    Start->setFocus();
    connect(Start, &QPushButton::clicked, this, handler(this, &TForm1::StartClick));
    connect(Bye, &QPushButton::clicked, this, handler(this, &TForm1::ByeClick));

    // The folder and the parameter follow in StartClick(), once the install directory is known.
    // There is no waiting, because the purger's work includes the file of this still running
    // program.
    Revivad.SetExeName(names::kPurgerExe);
    Revivad.SetWait(false);
    Revivad.SetWindowState(FormState::Minimized);
}

// Without a valid COLOR the label keeps the colour it had, so progress texts do not reset it. The
// size is adjusted each time because a new text, such as a long path, may be wider than the last.
void TForm1::setStatus(QLabel* label, const QString& text, const QColor& color)
{
    label->setText(text);
    if (color.isValid()) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, color);
        label->setPalette(pal);
    }
    label->adjustSize();
    label->repaint();
    repaint();
}

// A step that returns false only turns its line red and the run goes on; an exception skips all
// that follows. The purger is copied before the files are deleted, since the log may list it, and
// the uninstall entry goes last because takeInstallDirectory() falls back on it in a second run.
void TForm1::StartClick()
{
    setStatus(Label1, QStringLiteral("1. Removing link from Programs folder ..."));
    Registry registry;
    if (removeProgramLinks(registry))
        setStatus(Label1, QStringLiteral("1. Link removed from start menu!"), kSucceeded);
    else
        setStatus(Label1, QStringLiteral("1. Link could not be removed from start menu"), kFailed);

    // May be empty; copyPurger() then throws, so no file is deleted.
    const std::string installDir = takeInstallDirectory(registry);
    setStatus(Label2, QStringLiteral("2. Registry entries successfully removed"), kSucceeded);

    const std::string windowsDir = sysinfo::windowsDirectory();
    copyPurger(installDir, windowsDir);
    Revivad.SetExePath(windowsDir);
    // One parameter, quoted so that a path with blanks stays one argument; set rather than
    // added, so that a second run after a failure does not start the purger with the first's.
    Revivad.SetExeParams({"\"" + installDir + "\\" + names::kUninstallExe + "\""});

    const bool filesGone = deleteInstalledFiles(installDir, [this](const std::string& path) {
        setStatus(Label3, QStringLiteral("3. Deleting file: ") + QString::fromStdString(path));
    });
    if (filesGone)
        setStatus(Label3, QStringLiteral("3. Files deleted successfully"), kSucceeded);
    else
        setStatus(Label3, QStringLiteral("3. Files could not be removed: log file is missing or corrupt!"), kFailed);

    deleteUninstallEntry(registry);
    setStatus(Label4, QStringLiteral("4. \"Add/Remove Programs\" entry deleted"), kSucceeded);

    Start->hide();
    Bye->show();
    UninstallDone = true;
}

// The start comes first: if it throws, terminate() is not reached and the program stays.
void TForm1::leave()
{
    Revivad.Execute();
    Application::instance()->terminate();
}

void TForm1::ByeClick()
{
    leave();
}

void TForm1::FormActivate()
{
    UninstallDone = false;
}

void TForm1::FormClose(CloseAction& action)
{
    (void)action;
    if (UninstallDone)
        leave();
}

}  // namespace brikx::uninstall
