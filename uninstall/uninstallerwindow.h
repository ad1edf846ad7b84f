// The uninstaller window, form TForm1 (Form1) of the uninstaller's design: four status lines
// that change text and colour as each step of the uninstallation ends, a Start button, and
// Exit in its place once the steps have run. Leaving after a completed run starts the purger,
// which removes what a running program cannot: the uninstaller's own file and then the emptied
// install directory. The steps themselves are uninstall/steps.h; the window runs and shows them.
//
// Controls by role, with their names in the design: startButton Start, exitButton Bye,
// statusPanel Panel1, the status lines linksStatus Label1, registryStatus Label2, filesStatus
// Label3 and entryStatus Label4, and purgerLauncher Revivad (the process launcher). The
// handlers startClick and exitClick are StartClick and ByeClick; uninstallDone is UninstallDone.
#pragma once

#include "toolkit/form.h"
#include "uninstall/appexec.h"

#include <QColor>
#include <QString>

#include <string>

class QFrame;
class QLabel;
class QPushButton;

namespace brikx::uninstall {

class UninstallerWindow : public Form {
    Q_OBJECT

public:
    // A step that succeeded; one that failed is pure red.
    static inline const QColor kSucceeded{0, 181, 0};
    static inline const QColor kFailed{255, 0, 0};

    UninstallerWindow();

    // Runs the four steps synchronously, repainting each status as it changes. A registered
    // install directory other than programFolder is refused before anything is deleted, with
    // every status as it was. An error stops
    // the steps where it happens (the statuses shown stay, Start stays) and reaches the guard.
    void startClick();
    // Starts the purger, then ends the program without closing the window, so FormClose does
    // not start it a second time. A failed start leaves the window open with Exit.
    void exitClick();

    void FormActivate() override;
    // Closing the window by any other means after a completed run starts the purger as Exit does.
    void FormClose(CloseAction& action) override;

    QPushButton* startButton;
    QPushButton* exitButton;
    QFrame* statusPanel;
    QLabel* linksStatus;
    QLabel* registryStatus;
    QLabel* filesStatus;
    QLabel* entryStatus;
    TAppExec purgerLauncher;
    bool uninstallDone = false;
    // The folder this program runs from, in drive form: the only install directory it removes.
    std::string programFolder;

private:
    // Shows TEXT in LABEL (in COLOR when given) and repaints the label and then the window at
    // once: the steps run without returning to the message loop.
    void setStatus(QLabel* label, const QString& text, const QColor& color = QColor());
    void leave();
};

}  // namespace brikx::uninstall
