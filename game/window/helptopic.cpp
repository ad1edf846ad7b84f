/*
 * Opens the help viewer at a topic, and ties a window's button and F1 key to that action. Both
 * triggers share one lambda, which runs the call inside guard.
 */
#include "game/window/helptopic.h"

#include "game/store/gamemodel.h"
#include "platform/exception.h"
#include "platform/winpath.h"
#include "toolkit/application.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

namespace brikx::engine {

void showHelpTopic(const GameModel& model, const QString& topic)
{
    try {
        winpath::setCurrentDirectory(model.installPath());
    } catch (const Exception&) {
        // The help file is then looked up wherever the process stands.
    }
    Application* app = Application::instance();
    if (!app)
        return;
    // The contents are opened before the jump to the topic.
    app->helpContents();
    app->helpJump(topic);
}

void offerHelp(QWidget& window, QPushButton* button, const GameModel& model, const QString& topic)
{
    // The lambda keeps a pointer, so the model must outlive the window; the topic is copied. With
    // the window as context, both connections end when it is destroyed.
    const GameModel* kept = &model;
    auto show = [kept, topic] { guard([&] { showHelpTopic(*kept, topic); }); };
    if (button)
        QObject::connect(button, &QPushButton::clicked, &window, show);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), &window);
    f1->setContext(Qt::WindowShortcut);
    QObject::connect(f1, &QShortcut::activated, &window, show);
}

}  // namespace brikx::engine
