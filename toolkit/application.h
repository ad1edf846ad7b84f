// The application object of a program, and the one guard every event handler runs in.
//
// A program makes one Application in main(), sets its title and help file, creates its
// windows with createForm() and calls run(). Every handler the windows connect runs through
// guard() (or handler(), which wraps a member function in it): an error that leaves the
// handler is shown in the standard error box and the rest of that handler is abandoned;
// nothing is rolled back, and the program goes on in the message loop.
#pragma once

#include "platform/showcommand.h"

#include <QString>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QApplication;
class QMessageBox;
class QObject;

namespace brikx {

class Form;
class HelpViewer;

class Application {
public:
    // Makes the QApplication unless one exists already (a test program makes its own), makes
    // the prefix ready, installs the font twins and takes the show command that the starting
    // process handed over. A prefix that cannot be made or read (a damaged hive) throws
    // nothing: startFailure() then says why, and the program must not go on.
    Application(int& argc, char** argv);
    // Destroys the windows in the reverse order of their creation, then the QApplication if
    // this object made it.
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The living application object, or null.
    static Application* instance();

    // Why the prefix could not be made ready at start; empty when it was.
    const QString& startFailure() const { return m_startFailure; }

    // The caption of every error box (and the program's name for the desktop).
    const QString& title() const { return m_title; }
    void setTitle(const QString& title);

    // A bare file name is looked up through the current directory when help is asked for.
    const QString& helpFile() const { return m_helpFile; }
    void setHelpFile(const QString& file) { m_helpFile = file; }

    // Creates a window of class T (hidden), then runs its create handler inside the guard: a
    // failure is reported and the window exists all the same. The first window created is the
    // main window. The application owns the windows.
    template <class T, class... Args>
    T* createForm(Args&&... args);

    Form* mainForm() const { return m_mainForm; }

    // Shows the main window and runs the message loop until terminate(). Returns the exit
    // code, 0 after terminate().
    int run();

    // Posts a quit request with exit code 0: the loop ends once the running handler (and any
    // error box open in it) has returned. Windows are not closed on the way, so no close
    // handler runs. Asked before run(), run() shows the main window and returns at once.
    void terminate();
    bool terminated() const { return m_terminated; }

    // The standard error box: MESSAGE with a full stop appended, the title as caption, an
    // error icon and an OK button. Returns when the user has pressed OK.
    void showError(const QString& message);
    // What the box says for MESSAGE: a full stop is appended unless the message ends in one.
    static QString errorBoxText(const QString& message);
    // The box as showError() runs it, for a caller (or a test) that wants to look at it.
    static std::unique_ptr<QMessageBox> makeErrorBox(const QString& caption, const QString& text);

    // Replaces the error box, e.g. with a test's recorder; an empty function restores the box.
    using ErrorBox = std::function<void(const QString& caption, const QString& text)>;
    void setErrorBox(ErrorBox box) { m_errorBox = std::move(box); }

    // The help viewer asked for the help file's contents page, and for a jump to TOPIC. Both
    // return whether the viewer could show the file; a missing file is reported by the viewer
    // in its own window, never by an error. The viewer is made on first use.
    bool helpContents();
    bool helpJump(const QString& topic);
    HelpViewer* helpViewer() const { return m_helpViewer.get(); }

    // The show command for the program's first window, taken once by that window.
    std::optional<ShowCommand> takeFirstWindowShow();

private:
    void adopt(std::unique_ptr<Form> form);
    void runCreateHandler(Form* form);
    HelpViewer& viewer();

    std::unique_ptr<QApplication> m_ownApp;
    // Receives the posted quit request, which dies with it.
    std::unique_ptr<QObject> m_context;
    QString m_title;
    QString m_helpFile;
    std::vector<std::unique_ptr<Form>> m_forms;
    Form* m_mainForm = nullptr;
    ErrorBox m_errorBox;
    std::unique_ptr<HelpViewer> m_helpViewer;
    std::optional<ShowCommand> m_startupShow;
    QString m_startFailure;
    bool m_firstWindowShown = false;
    bool m_terminated = false;
};

// The main routine of a window program: makes the application, gives it TITLE and runs BODY
// with it (BODY makes the windows and returns app.run()). Returns BODY's exit code, else 1:
// when the prefix cannot be made the error box says why and no window is made; an error that
// escapes BODY (a failed allocation too) is shown in the error box. Never throws.
int runWindowProgram(int& argc, char** argv, const QString& title, const std::function<int(Application&)>& body) noexcept;

// Shows the error that is being handled (inside a catch block) in the application's error box:
// brikx::Exception and other std::exception by their message, a failed allocation as "Out of
// memory". Without an application object the message goes to standard error.
void reportCurrentException() noexcept;

// Runs HANDLER; an error leaving it is reported and abandons the rest of it. Returns whether
// the handler ran to its end. Never throws.
template <class F>
bool guard(F&& handler) noexcept
{
    try {
        std::invoke(std::forward<F>(handler));
        return true;
    } catch (...) {
        reportCurrentException();
        return false;
    }
}

// A callable for connect() that runs RECEIVER->METHOD(signal arguments...) inside the guard:
//   connect(LabelEffect1, &EffectLabel::clicked, this, handler(this, &TMAIN::LabelEffect1Click));
// Signal arguments the method does not take are dropped, as connect() does for slots.
template <class Receiver, class Method>
auto handler(Receiver* receiver, Method method)
{
    return [receiver, method]<class... A>(A&&... args)
        requires std::invocable<Method, Receiver*, A...>
    {
        guard([&] { std::invoke(method, receiver, std::forward<A>(args)...); });
    };
}

template <class T, class... Args>
T* Application::createForm(Args&&... args)
{
    auto form = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = form.get();
    adopt(std::move(form));
    runCreateHandler(raw);
    return raw;
}

}  // namespace brikx
