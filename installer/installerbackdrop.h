// The installer's backdrop, form TForm2 (Form2) of the installer's design: a maximised black
// window behind the installer window. A click on it brings the installer window back to the
// front; at the end it shows the completion message and ends the program 3000 ms later.
//
// Controls by role, with their names in the design: creditPanel Panel1, creditLabel Label2,
// completionLabel Label1, endTimer Timer1 (its handler endTimerTick is Timer1Timer).
#pragma once

#include "installer/installerwindow.h"
#include "toolkit/form.h"

class QLabel;
class QWidget;

namespace brikx {

class Timer;

class InstallerBackdrop : public Form, public InstallCompletion {
    Q_OBJECT

public:
    InstallerBackdrop();

    // The installer window it keeps in front; main() wires it.
    void setInstallerWindow(Form* installer) { m_installer = installer; }

    // The handlers.
    void FormCreate() override;
    void FormActivate() override;
    void endTimerTick();

    // Shows the completion message and starts the 3000 ms to the program's end.
    void showCompletion() override;

    // The controls.
    QWidget* creditPanel;
    QLabel* creditLabel;
    QLabel* completionLabel;
    Timer* endTimer;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Form* m_installer = nullptr;
};

}  // namespace brikx
