/*
 * Puts the computer player into the Extras menu and starts its games. A click on a start item has
 * the controller begin a game, then gives one player to the ComputerSource with the model's
 * strength and a seed. The strength lives in the model alone; the menu's marks and enabled states
 * are redrawn from it whenever the session or the extras change.
 */
#include "game/window/opponentitems.h"

#include "game/store/gamemodel.h"
#include "game/window/gamecontroller.h"
#include "game/window/menuitem.h"
#include "toolkit/application.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include <chrono>

namespace brikx::engine {

namespace {

// The optional tells "no seed" from a seed of 0, which is used as it is.
std::uint64_t clockSeed(std::optional<std::uint64_t> fixed)
{
    return fixed ? *fixed : std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace

OpponentItems::OpponentItems(GameController& controller, GameModel& model, QMenu& extras, QObject* parent)
    : QObject(parent), m_controller(controller), m_model(model)
{
    m_computer = std::make_unique<ComputerSource>(controller.session(), controller.clock());
    matchItem = hintedItem(extras, "Match against the computer", "Play a match against the computer");
    watchItem = hintedItem(extras, "Watch the computer play", "The computer plays alone; any key stops it");
    strengthMenu = extras.addMenu(QStringLiteral("Computer's strength"));
    strengthMenu->menuAction()->setStatusTip(QStringLiteral("How well the computer plays"));
    // An action group is exclusive by default, so checking one strength unchecks the others.
    auto* group = new QActionGroup(this);
    const char* captions[] = {"Easy", "Normal", "Hard"};
    for (int i = 0; i < 3; ++i) {
        strengthItems[i] = strengthMenu->addAction(QString::fromLatin1(captions[i]));
        strengthItems[i]->setCheckable(true);
        group->addAction(strengthItems[i]);
        // The index is the enum value, so the captions must keep Strength's order.
        const Strength s = Strength(i);
        connect(strengthItems[i], &QAction::triggered, this, [this, s] { guard([&] { strengthClick(s); }); });
    }
    connect(matchItem, &QAction::triggered, this, handler(this, &OpponentItems::matchClick));
    connect(watchItem, &QAction::triggered, this, handler(this, &OpponentItems::watchClick));
    m_model.subscribe(this, [this](GameModel::Change change) {
        if (change == GameModel::Change::Session || change == GameModel::Change::Extras)
            showState();
    });
    showState();
}

// The subscription captures this object, so it must end with it.
OpponentItems::~OpponentItems() { m_model.unsubscribe(this); }

Strength OpponentItems::strength() const { return m_model.opponentStrength(); }

void OpponentItems::matchClick()
{
    // The computer lets go of any earlier game before the controller starts a new one.
    m_computer->end();
    m_controller.start(true, PlayMode::AgainstComputer);
    // The computer begins only if the start really left a game running.
    if (m_model.session().inProgress())
        m_computer->begin(strength(), PlayerId::Two, clockSeed(m_seed));
}

void OpponentItems::watchClick()
{
    m_computer->end();
    m_controller.start(false, PlayMode::Watching);
    if (m_model.session().inProgress())
        m_computer->begin(strength(), PlayerId::One, clockSeed(m_seed));
}

void OpponentItems::strengthClick(Strength chosen)
{
    m_model.setOpponentStrength(chosen);
}

void OpponentItems::showState()
{
    const bool idle = !m_model.session().inProgress();
    matchItem->setEnabled(idle);
    watchItem->setEnabled(idle);
    strengthMenu->menuAction()->setEnabled(idle);
    const Strength chosen = strength();
    // setChecked does not emit triggered, so this never calls strengthClick back.
    for (int i = 0; i < 3; ++i)
        strengthItems[i]->setChecked(Strength(i) == chosen);
}

}  // namespace brikx::engine
