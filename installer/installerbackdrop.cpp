/*
 * Provides the full-screen backdrop of the installation and its closing step. Controls are made
 * once in the constructor as Qt children, so their parents delete them. Activating the backdrop
 * shows the installer window again while that is still visible. showCompletion starts a 3000 ms
 * countdown that ends in terminate.
 */
#include "installer/installerbackdrop.h"

#include "installer/pictures.h"
#include "toolkit/application.h"
#include "toolkit/colors.h"
#include "toolkit/fonts.h"
#include "toolkit/timer.h"

#include <QLabel>

namespace brikx {

namespace {

void paintGround(QWidget* widget, const QColor& color)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, color);
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

void setInk(QLabel* label, const QColor& color)
{
    // Working on a copy of the current palette changes the text colour alone and keeps the other
    // roles.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

constexpr int kPanelHeight = 85;
constexpr int kMessageHeight = 25;

}  // namespace

InstallerBackdrop::InstallerBackdrop()
{
    setWindowTitle(QString::fromUtf8("Brikx Installation - \xC2\xA9 Orvel"));
    setWindowIcon(installer::picture("icon"));
    setBorderStyle(BorderStyle::Single);
    setFormState(FormState::Maximized);
    setColor(colors::kBlack);
    setFont(fonts::pixelFont("MS Sans Serif", 11));

    creditPanel = new QWidget(this);
    paintGround(creditPanel, colors::kBlack);
    creditLabel = new QLabel(QString::fromUtf8("Brikx Installer v1.02 \xE2\x80\x94 written by Orvel"), creditPanel);
    creditLabel->setFont(fonts::pixelFont("Times New Roman", 11));
    setInk(creditLabel, colors::kTeal);
    creditLabel->move(4, 4);
    // Must follow setFont and the text, since the size is computed from both; resizeEvent leaves
    // this label alone.
    creditLabel->adjustSize();

    completionLabel = new QLabel("Installation complete! Have fun with Brikx!", this);
    completionLabel->setFont(fonts::pixelFont("Times New Roman", 21, fonts::Bold));
    setInk(completionLabel, colors::kRed);
    completionLabel->setAlignment(Qt::AlignCenter);
    completionLabel->hide();

    endTimer = new Timer(this);
    endTimer->setInterval(3000);
    // The countdown must not run before showCompletion, or the program would end during an
    // installation.
    endTimer->setEnabled(false);
    connect(endTimer, &Timer::timer, this, handler(this, &InstallerBackdrop::endTimerTick));
}

void InstallerBackdrop::resizeEvent(QResizeEvent* event)
{
    Form::resizeEvent(event);
    // Both controls span the full width, so the centred message stays in the middle at any window
    // size.
    creditPanel->setGeometry(0, 0, width(), kPanelHeight);
    completionLabel->setGeometry(0, kPanelHeight, width(), kMessageHeight);
}

void InstallerBackdrop::FormCreate()
{
    Show();
}

void InstallerBackdrop::FormActivate()
{
    // Without the visibility test, activating the backdrop after a finished installation would
    // bring the hidden installer window back.
    if (m_installer && m_installer->isVisible())
        m_installer->Show();
}

void InstallerBackdrop::endTimerTick()
{
    Application::instance()->terminate();
}

void InstallerBackdrop::showCompletion()
{
    completionLabel->show();
    endTimer->setEnabled(true);
}

}  // namespace brikx
