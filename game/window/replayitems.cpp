#include "game/window/replayitems.h"

#include "game/rules/game.h"
#include "game/store/extras.h"
#include "game/store/scorereplays.h"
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
#include <QTimer>

namespace brikx::engine {

namespace {

constexpr int kSpeeds[3] = {1, 2, 4};
constexpr const char* kSpeedValue = "replayspeed";
// The folder a replay was last saved to or opened from, in drive form.
constexpr const char* kFolderValue = "replayfolder";

ReplayPlayers playersOf(PlayMode mode)
{
    switch (mode) {
    case PlayMode::AgainstComputer: return ReplayPlayers::AgainstComputer;
    case PlayMode::Watching: return ReplayPlayers::ComputerAlone;
    case PlayMode::Network: return ReplayPlayers::Network;
    default: return ReplayPlayers::People;
    }
}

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
    if (file.isEmpty() || !QFileInfo(file).suffix().isEmpty())
        return file;
    return file + QStringLiteral(".brp");
}

QString ReplayItems::startFolder()
{
    const std::string kept = extras::read(kFolderValue);
    if (!kept.empty()) {
        try {
            const QString host = QString::fromStdString(winpath::toHost(kept).string());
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
    // A store that cannot be written costs only the remembering.
    try {
        extras::write(kFolderValue, winpath::fromHost(QFileInfo(file).absolutePath().toStdString()));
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
    auto* group = new QActionGroup(this);
    for (int i = 0; i < 3; ++i) {
        speedItems[std::size_t(i)] = speedMenu->addAction(QStringLiteral("%1x").arg(kSpeeds[i]));
        speedItems[std::size_t(i)]->setCheckable(true);
        group->addAction(speedItems[std::size_t(i)]);
        const int speed = kSpeeds[i];
        connect(speedItems[std::size_t(i)], &QAction::triggered, this, [this, speed] {
            guard([&] {
                setSpeed(speed);
                extras::write(kSpeedValue, std::to_string(speed));
            });
        });
    }
    saveItem = hintedItem(extras, "Save last replay...", "Save the last game's replay to a file");
    openItem = hintedItem(extras, "Open replay...", "Watch a replay saved in a file");
    connect(replayLastItem, &QAction::triggered, this, handler(this, &ReplayItems::replayLastClick));
    connect(saveItem, &QAction::triggered, this, handler(this, &ReplayItems::saveClick));
    connect(openItem, &QAction::triggered, this, handler(this, &ReplayItems::openClick));

    m_controller.addStartListener([this](bool twoPlayers, PlayMode mode, const std::optional<Handicap>& handicap) {
        started(twoPlayers, mode, handicap);
    });
    m_controller.addActionListener([this](const GameAction& action, std::int64_t steps) {
        if (!m_recording || !m_model.session().inProgress())
            return;
        if (m_recording->actions.size() >= kMaxReplayActions)
            return full();
        m_recording->actions.push_back({steps, action});
    });
    m_controller.addStepListener([this](std::int64_t step) {
        // One step early: the stop comes once this step is done.
        if (m_recording && step >= kMaxReplaySteps - 1)
            full();
        if (m_playing && m_script)
            m_script->giveUntil(step - 1, m_controller);
    });
    m_controller.addRankedListener([this](const highscores::Entry& entry) {
        if (m_last)
            scorereplays::keep(entry, writeReplay(*m_last), highscores::load());
    });
    m_scores.onWatch = [this](const highscores::Entry& entry) {
        std::optional<Replay> replay;
        std::string error;
        {
            const auto bytes = scorereplays::find(entry);
            if (!bytes)
                return;
            replay = readReplay(*bytes, error);
        }
        if (!replay)
            throw Exception(error.substr(0, error.size() - 1));
        play(std::move(*replay));
    };
    m_model.subscribe(this, [this](GameModel::Change change) {
        if (change == GameModel::Change::Session)
            sessionChanged();
    });
    showState();
}

ReplayItems::~ReplayItems() { m_model.unsubscribe(this); }

void ReplayItems::attachNetwork(NetworkMatch& match)
{
    m_network = &match;
    match.onArrived = [this](std::vector<unsigned char> frame, std::int64_t steps) {
        // The other side's last frames come after the end here: they close the match just kept.
        const bool inProgress = m_model.session().inProgress();
        std::optional<Replay>& into = inProgress ? m_recording : m_last;
        if (!into || into->players != ReplayPlayers::Network)
            return true;
        // The last place is kept for the Leave that closes a match which filled the others.
        if (into->frames.size() >= kMaxReplayFrames)
            return false;
        into->frames.push(steps, std::uint32_t(into->actions.size()), frame);
        return into->frames.size() + 1 < kMaxReplayFrames;
    };
}

void ReplayItems::load()
{
    const std::string stored = extras::read(kSpeedValue);
    setSpeed(stored == "2" ? 2 : stored == "4" ? 4 : 1);
}

void ReplayItems::setSpeed(int speed)
{
    m_speed = speed == 2 || speed == 4 ? speed : 1;
    for (int i = 0; i < 3; ++i)
        speedItems[std::size_t(i)]->setChecked(kSpeeds[i] == m_speed);
}

void ReplayItems::started(bool twoPlayers, PlayMode mode, const std::optional<Handicap>& handicap)
{
    m_recording.reset();
    if (mode == PlayMode::Replay || (mode == PlayMode::Network && !m_network))
        return;
    Replay r;
    r.seed = m_controller.random().seed();
    r.drawsBefore = m_controller.random().draws();
    r.twoPlayers = twoPlayers;
    r.players = playersOf(mode);
    r.handicap = handicap;
    if (mode == PlayMode::Network)
        r.side = m_network->session().role() == net::Role::Joiner ? 1 : 0;
    m_recording = std::move(r);
}

void ReplayItems::sessionChanged()
{
    // A start tells of its mode and players before the game runs: only the step from a game in
    // progress to none ends a recording or a replay.
    const bool ended = m_inProgress && !m_model.session().inProgress();
    m_inProgress = m_model.session().inProgress();
    if (ended) {
        if (m_recording) {
            const Game& game = m_controller.game();
            m_recording->steps = m_controller.stepsSinceStart();
            m_recording->score[0] = game.player(PlayerId::One).score;
            m_recording->score[1] = game.player(PlayerId::Two).score;
            m_last = std::move(m_recording);
            m_recording.reset();
        }
        if (m_playing) {
            m_playing = false;
            m_script.reset();
            m_controller.setStepDivisor(1);
            if (m_saved)
                m_controller.random() = *m_saved;
            m_saved.reset();
        }
    }
    showState();
}

void ReplayItems::full()
{
    // A game that has filled what a replay can hold ends here; what it kept stays one that the
    // reader takes. Once the action that filled it is done.
    if (m_stopping)
        return;
    m_stopping = true;
    QTimer::singleShot(0, this, [this] {
        m_stopping = false;
        if (m_recording && m_model.session().inProgress())
            m_controller.stop();
    });
}

void ReplayItems::play(Replay replay)
{
    if (m_model.session().inProgress())
        return;
    const bool network = replay.players == ReplayPlayers::Network;
    if (network && !m_network)
        throw Exception("This replay is of a network match, which this window cannot play");
    m_saved = m_controller.random();
    m_controller.random().reseedAt(replay.seed, replay.drawsBefore);
    m_controller.setStepDivisor(m_speed);
    m_playing = true;
    if (network) {
        m_script.reset();
        try {
            m_network->playBack(std::move(replay));
        } catch (...) {
            m_playing = false;
            m_controller.setStepDivisor(1);
            m_controller.random() = *m_saved;
            m_saved.reset();
            throw;
        }
    } else {
        const bool twoPlayers = replay.twoPlayers;
        const std::optional<Handicap> handicap = replay.handicap;
        m_script.emplace(std::move(replay.actions));
        m_controller.startWith(twoPlayers, PlayMode::Replay, handicap);
    }
    if (!m_model.session().inProgress()) {
        // The start failed before the game ran: nothing to watch, and the generator goes back.
        m_inProgress = true;
        sessionChanged();
    }
}

void ReplayItems::saveTo(const std::string& file) const
{
    if (!m_last)
        return;
    const std::vector<unsigned char> bytes = writeReplay(*m_last);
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
    if (m_last)
        play(*m_last);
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
    keepFolder(chosen);
    openFrom(winpath::fromHost(chosen.toStdString()));
}

void ReplayItems::showState()
{
    const bool idle = !m_model.session().inProgress();
    replayLastItem->setEnabled(idle && m_last.has_value());
    saveItem->setEnabled(idle && m_last.has_value());
    openItem->setEnabled(idle);
}

}  // namespace brikx::engine
