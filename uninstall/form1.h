// The uninstaller's window: four status lines that change text and colour as each step of the
// uninstallation ends, a Start button, and Exit in its place once the steps have run. Leaving
// after a completed run starts the purger, which removes what a running program cannot: the
// uninstaller's own file and then the emptied install directory.
#pragma once

#include "toolkit/form.h"
#include "uninstall/appexec.h"

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;

namespace brikx::uninstall {

class TForm1 : public Form {
    Q_OBJECT

public:
    // A step that succeeded; one that failed is pure red.
    static inline const QColor kSucceeded{0, 181, 0};
    static inline const QColor kFailed{255, 0, 0};

    TForm1();

    // Runs the four steps synchronously, repainting each status as it changes. An error stops
    // the steps where it happens (the statuses shown stay, Start stays) and reaches the guard.
    void StartClick();
    // Starts the purger, then ends the program without closing the window, so FormClose does
    // not start it a second time. A failed start leaves the window open with Exit.
    void ByeClick();

    void FormActivate() override;
    // Closing the window by any other means after a completed run starts the purger as Exit does.
    void FormClose(CloseAction& action) override;

    QPushButton* Start;
    QPushButton* Bye;
    QFrame* Panel1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    TAppExec Revivad;
    bool UninstallDone = false;

private:
    // Shows TEXT in LABEL (in COLOR when given) and repaints the label and then the window at
    // once: the steps run without returning to the message loop.
    void setStatus(QLabel* label, const QString& text, const QColor& color = QColor());
    void leave();
};

}  // namespace brikx::uninstall
