#include "toolkit/application.h"

#include "platform/exception.h"
#include "platform/prefix.h"
#include "platform/process.h"
#include "toolkit/fonts.h"
#include "toolkit/form.h"
#include "toolkit/helpviewer.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>

#include <cstdio>
#include <new>

namespace brikx {

namespace {

Application* g_instance = nullptr;

}  // namespace

Application::Application(int& argc, char** argv)
{
    if (!QApplication::instance()) {
        fonts::prepare();
        m_ownApp = std::make_unique<QApplication>(argc, argv);
    }
    // Programs end through terminate() only: closing or hiding the last window must not.
    QApplication::setQuitOnLastWindowClosed(false);
    // A window's menu bar is part of its drawn layout, never moved to a desktop-wide one (asking
    // the desktop for one also starts a message bus where the session has none).
    QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    m_context = std::make_unique<QObject>();
    try {
        prefix::ensure();
    } catch (const std::exception& e) {
        // Reported by the program's main routine once the title is known: the error box needs
        // the application, which this constructor is still making.
        m_startFailure = QString::fromUtf8(e.what());
    }
    fonts::install();
    m_startupShow = process::takeStartupShowCommand();
    g_instance = this;
}

Application::~Application()
{
    m_context.reset();
    m_helpViewer.reset();
    while (!m_forms.empty())
        m_forms.pop_back();
    if (g_instance == this)
        g_instance = nullptr;
}

Application* Application::instance()
{
    return g_instance;
}

void Application::setTitle(const QString& title)
{
    m_title = title;
    QApplication::setApplicationName(title);
}

void Application::adopt(std::unique_ptr<Form> form)
{
    if (!m_mainForm)
        m_mainForm = form.get();
    m_forms.push_back(std::move(form));
}

void Application::runCreateHandler(Form* form)
{
    guard([form] { form->FormCreate(); });
}

int Application::run()
{
    if (m_mainForm)
        m_mainForm->Show();
    return QApplication::exec();
}

void Application::terminate()
{
    m_terminated = true;
    // Posted, like a quit message: the loop sees it only after the running handler returns.
    // exit() leaves every running loop, so an error box open at that moment closes as well.
    QMetaObject::invokeMethod(
        m_context.get(), [] { QApplication::exit(0); }, Qt::QueuedConnection);
}

QString Application::errorBoxText(const QString& message)
{
    // A message that ends its own sentence keeps its full stop; a second one would read as
    // a fault of ours.
    return message.endsWith(u'.') ? message : message + u'.';
}

std::unique_ptr<QMessageBox> Application::makeErrorBox(const QString& caption, const QString& text)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    return box;
}

void Application::showError(const QString& message)
{
    const QString text = errorBoxText(message);
    if (m_errorBox) {
        m_errorBox(m_title, text);
        return;
    }
    makeErrorBox(m_title, text)->exec();
}

std::optional<ShowCommand> Application::takeFirstWindowShow()
{
    if (m_firstWindowShown)
        return std::nullopt;
    m_firstWindowShown = true;
    return std::exchange(m_startupShow, std::nullopt);
}

HelpViewer& Application::viewer()
{
    if (!m_helpViewer)
        m_helpViewer = std::make_unique<HelpViewer>();
    return *m_helpViewer;
}

bool Application::helpContents()
{
    return viewer().showContents(m_helpFile);
}

bool Application::helpJump(const QString& topic)
{
    return viewer().jump(m_helpFile, topic);
}

int runWindowProgram(int& argc, char** argv, const QString& title, const std::function<int(Application&)>& body) noexcept
{
    try {
        Application app(argc, argv);
        app.setTitle(title);
        if (!app.startFailure().isEmpty()) {
            app.showError(app.startFailure());
            return 1;
        }
        try {
            return body(app);
        } catch (...) {
            // Shown while the application lives, so in the box rather than on standard error.
            reportCurrentException();
            return 1;
        }
    } catch (...) {
        reportCurrentException();
        return 1;
    }
}

void reportCurrentException() noexcept
{
    QString message;
    try {
        throw;
    } catch (const Exception& e) {
        message = QString::fromStdString(e.message());
    } catch (const std::bad_alloc&) {
        message = QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    try {
        if (Application* app = Application::instance()) {
            app->showError(message);
            return;
        }
    } catch (...) {
        // The box itself failed (no memory left for it); standard error is all there is.
    }
    std::fprintf(stderr, "%s\n", qPrintable(Application::errorBoxText(message)));
}

}  // namespace brikx
