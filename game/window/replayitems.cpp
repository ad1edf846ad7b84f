/*
 * Adds the replay commands to a menu and moves replays between the controller, the model and
 * files. The last game, a high-score entry and an opened file all reach the controller through
 * play(), which adds the current speed and the network play, if one is attached. The items follow
 * the session through a subscription to the model that lasts as long as this object. The chosen
 * speed and folder are kept in the model, and load() applies the kept speed.
 */
#include "game/window/replayitems.h"

#include "game/rules/game.h"
#include "game/window/gamecontroller.h"
#include "game/window/helptopic.h"
#include "game/window/highscoreswindow.h"
#include "game/window/menuitem.h"
#include "game/window/networkmatch.h"
#include "platform/exception.h"
#include "platform/files.h"
#include "platform/winpath.h"
#include "toolkit/application.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QMenu>

namespace brikx::engine {

namespace {

constexpr int kSpeeds[3] = {1, 2, 4};

const char* const kFilter = "Brikx replays (*.brp);;All files (*)";

// Qt's own file dialog on every desktop, so that both look and behave alike.
void prepareDialog(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QString::fromLatin1(kFilter));
    dialog.setObjectName(QStringLiteral("replayFileDialog"));
}

}  // namespace

QString ReplayItems::withExtension(const QString& file)
{
    // The suffix is what follows the last dot of the file name, not of the folders:
    // "my.games/game1" gains ".brp", while "game.v2" stays as it is. An empty name stays empty.
    if (file.isEmpty() || !QFileInfo(file).suffix().isEmpty())
        return file;
    return file + QStringLiteral(".brp");
}

QString ReplayItems::startFolder() const
{
    const std::string& kept = m_model.replayFolder();
    if (!kept.empty()) {
        try {
            const QString host = QString::fromStdString(winpath::toHost(kept).string());
            // A kept folder that has since been deleted also falls through to the documents
            // folder.
            if (QFileInfo(host).isDir())
                return host;
        } catch (const Exception&) {
            // A folder that no longer makes a path is forgotten: the documents folder it is.
        }
    }
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void ReplayItems::keepFolder(const QString& file)
{
    // A folder outside every drive is not remembered.
    try {
        // The model holds the folder in the form that winpath::fromHost gives, and startFolder()
        // turns it back with toHost. If the conversion throws, the folder kept before stays.
        m_model.keepReplayFolder(winpath::fromHost(QFileInfo(file).absolutePath().toStdString()));
    } catch (const Exception&) {
    }
}

ReplayItems::ReplayItems(GameController& controller, GameModel& model, QMenu& extras, HighScoresWindow& scores,
                         QObject* parent)
    : QObject(parent), m_controller(controller), m_model(model), m_scores(scores)
{
    extras.addSeparator();
    replayLastItem = hintedItem(extras, "Replay last game", "Watch the last game again; any key stops it");
    speedMenu = extras.addMenu(QStringLiteral("Replay speed"));
    // An action group is exclusive by default, so checking one speed unchecks the others.
    auto* group = new QActionGroup(this);
    for (int i = 0; i < 3; ++i) {
        speedItems[std::size_t(i)] = speedMenu->addAction(QStringLiteral("%1x").arg(kSpeeds[i]));
        speedItems[std::size_t(i)]->setCheckable(true);
        group->addAction(speedItems[std::size_t(i)]);
        const int speed = kSpeeds[i];
        // Qt does not emit triggered for setChecked, so load() can show the kept speed without
        // storing it again.
        connect(speedItems[std::size_t(i)], &QAction::triggered, this, [this, speed] {
            guard([&] {
                setSpeed(speed);
                m_model.setReplaySpeed(speed);
            });
        });
    }
    saveItem = hintedItem(extras, "Save last replay...", "Save the last game's replay to a file");
    openItem = hintedItem(extras, "Open replay...", "Watch a replay saved in a file");
    connect(replayLastItem, &QAction::triggered, this, handler(this, &ReplayItems::replayLastClick));
    connect(saveItem, &QAction::triggered, this, handler(this, &ReplayItems::saveClick));
    connect(openItem, &QAction::triggered, this, handler(this, &ReplayItems::openClick));

    m_scores.onWatch = [this](const highscores::Entry& entry) {
        std::optional<Replay> replay;
        std::string error;
        {
            const auto bytes = m_model.scoreReplay(entry);
            // An entry without a replay does nothing when watched, and no error is shown.
            if (!bytes)
                return;
            replay = readReplay(*bytes, error);
        }
        // As in openFrom, the message is passed on without its last character, the full stop.
        if (!replay)
            throw Exception(error.substr(0, error.size() - 1));
        play(std::move(*replay));
    };
    m_model.subscribe(this, [this](GameModel::Change change) {
        if (change == GameModel::Change::Session)
            showState();
    });
    // No change has been reported yet, so the items get their first state here.
    showState();
}

// The subscribed callback captures this object, so it must not outlive it.
ReplayItems::~ReplayItems() { m_model.unsubscribe(this); }

void ReplayItems::attachNetwork(NetworkMatch& match) { m_network = &match; }

const std::optional<Replay>& ReplayItems::lastGame() const { return m_controller.lastGame(); }

void ReplayItems::load() { setSpeed(m_model.replaySpeed()); }

void ReplayItems::setSpeed(int speed)
{
    // Any value other than 2 or 4 becomes 1, so a kept speed of 3 still leaves one item checked.
    m_speed = speed == 2 || speed == 4 ? speed : 1;
    for (int i = 0; i < 3; ++i)
        speedItems[std::size_t(i)]->setChecked(kSpeeds[i] == m_speed);
}

void ReplayItems::play(Replay replay)
{
    // A replay asked for while a game or another replay is running is dropped without a message.
    if (m_model.session().inProgress())
        return;
    m_controller.playBack(std::move(replay), m_speed, m_network ? &m_network->play() : nullptr);
}

void ReplayItems::saveTo(const std::string& file) const
{
    if (!lastGame())
        return;
    // The replay is encoded before the file is created, so a failure in encoding creates no file.
    const std::vector<unsigned char> bytes = writeReplay(*lastGame());
    File out = File::create(file);
    out.writeExact(bytes.data(), bytes.size());
    out.close();
}

void ReplayItems::openFrom(const std::string& file)
{
    std::optional<Replay> replay;
    std::string error;
    {
        // The file's bytes go before the replay plays: only the replay read from them stays.
        const std::vector<unsigned char> bytes = readWholeFile(file, kMaxFileSize);
        replay = readReplay(bytes, error);
    }
    if (!replay)
        throw Exception(error.substr(0, error.size() - 1));  // the error box adds the full stop
    play(std::move(*replay));
}

void ReplayItems::replayLastClick()
{
    // This passes a copy, so the last game stays available to be watched again or saved.
    if (lastGame())
        play(*lastGame());
}

void ReplayItems::saveClick()
{
    QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("Save replay"), startFolder());
    prepareDialog(dialog);
    offerHelp(dialog, nullptr, m_model, QStringLiteral("replays"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog adds it before it asks whether to replace a file, so it asks of the right one.
    dialog.setDefaultSuffix(QStringLiteral("brp"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = withExtension(dialog.selectedFiles().constFirst());
    // The folder is remembered before the file is written, so it is kept even if saving fails.
    keepFolder(chosen);
    saveTo(winpath::fromHost(chosen.toStdString()));
}

void ReplayItems::openClick()
{
    QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("Open replay"), startFolder());
    prepareDialog(dialog);
    offerHelp(dialog, nullptr, m_model, QStringLiteral("replays"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = dialog.selectedFiles().constFirst();
    // The folder is kept even when the file turns out not to be a readable replay.
    keepFolder(chosen);
    openFrom(winpath::fromHost(chosen.toStdString()));
}

void ReplayItems::showState()
{
    // Opening a file needs just an idle session, while watching or saving the last game also needs
    // a recorded one.
    const bool idle = !m_model.session().inProgress();
    replayLastItem->setEnabled(idle && lastGame().has_value());
    saveItem->setEnabled(idle && lastGame().has_value());
    openItem->setEnabled(idle);
}

}  // namespace brikx::engine
