/*
 * Lets a player host or join a match over the network from two menu items, each opening its own
 * window-modal dialog. Both dialogs drive one shared NetworkMatch, and its callbacks come back
 * through NetworkItems, which closes the dialogs once play begins or passes a message to whichever
 * dialog is visible. The port and address last used go through GameModel, so a dialog opens with
 * them filled in. The menu items follow the model's session and are enabled only while none is in
 * progress.
 */
#include "game/window/networkitems.h"

#include "game/store/gamemodel.h"
#include "game/window/helptopic.h"
#include "game/window/menuitem.h"
#include "game/window/networkmatch.h"
#include "toolkit/application.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QStringList>
#include <QVBoxLayout>

namespace brikx::engine {

namespace {

// The result is shown to people and also put into the join field, where joinClick parses it again,
// so it has to stay in a form that net::parseEndpoint accepts.
QString joinAddressText(const QHostAddress& address, quint16 port)
{
    return QString::fromStdString(net::formatEndpoint({address.toString().toStdString(), port}));
}

}  // namespace

// ---- hosting ----

HostDialog::HostDialog(NetworkMatch& match, GameModel& model, QWidget* parent)
    : QDialog(parent), m_match(match), m_model(model)
{
    setWindowTitle(QStringLiteral("Host a network match"));
    setObjectName(QStringLiteral("hostDialog"));
    setWindowModality(Qt::WindowModal);
    portField = new QLineEdit(QString::number(net::kDefaultPort));
    // Five characters are enough for the highest port, 65535; values such as 99999 still fit and
    // are left to listenClick to turn down.
    portField->setMaxLength(5);
    listenButton = new QPushButton(QStringLiteral("Listen"));
    cancelButton = new QPushButton(QStringLiteral("Cancel"));
    helpButton = new QPushButton(QStringLiteral("Help"));
    helpButton->setAutoDefault(false);
    statusLabel = new QLabel(QStringLiteral("Choose the port others join on, then Listen."));
    statusLabel->setWordWrap(true);
    // Selectable text lets the host copy a listed address and send it to the other player.
    statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusLabel->setMinimumWidth(320);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Port:")));
    row->addWidget(portField);
    row->addWidget(listenButton);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(helpButton);
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(statusLabel);
    layout->addLayout(buttons);
    // Enter anywhere is Listen, and only Listen: while it listens (the button grey) Enter does
    // nothing. Had the field its own Enter, the dialog would take the same key press after it
    // and press the button that took the focus from the greyed field, Cancel.
    listenButton->setDefault(true);
    cancelButton->setAutoDefault(false);

    connect(listenButton, &QPushButton::clicked, this, handler(this, &HostDialog::listenClick));
    connect(cancelButton, &QPushButton::clicked, this, &HostDialog::reject);
}

void HostDialog::setPort(quint16 port) { portField->setText(QString::number(port)); }

// Checks the typed port, starts hosting, then shows the addresses others can use. Both early
// returns leave the field and Listen enabled, so the person can correct the port and try again.
void HostDialog::listenClick()
{
    const auto port = net::parsePort(portField->text().trimmed().toStdString());
    if (!port) {
        statusLabel->setText(QStringLiteral("A port is a number from 1 to 65535."));
        return;
    }
    // The match supplies the reason for a refusal, and it is shown as it comes. The port is stored
    // only after this succeeds, so one that could not be opened is not offered next time.
    QString why;
    if (!m_match.host(*port, &why)) {
        statusLabel->setText(why);
        return;
    }
    // Kept for next time.
    m_model.keepNetPort(*port);
    QStringList where;
    for (const QHostAddress& address : net::joinableAddresses())
        where << joinAddressText(address, *port);
    // One line per joinable address, all with the same port. The text is held in a member because
    // showTurnedAway has to repeat it after its own message.
    m_where = QStringLiteral("Others can join at:\n") + where.join(u'\n');
    statusLabel->setText(QStringLiteral("Waiting for a player. ") + m_where);
    // The port stays fixed while the match waits; showFailure, reject or a later showEvent opens
    // the controls again.
    portField->setEnabled(false);
    listenButton->setEnabled(false);
}

// Hosting goes on after a joiner is refused, so the controls stay grey and the addresses are shown
// again below the reason.
void HostDialog::showTurnedAway(const QString& text)
{
    statusLabel->setText(text + QStringLiteral("\nStill waiting for a player. ") + m_where);
}

// Unlike showTurnedAway, this hands the controls back, so that another Listen can be tried.
void HostDialog::showFailure(const QString& text)
{
    statusLabel->setText(text);
    portField->setEnabled(true);
    listenButton->setEnabled(true);
}

// If the dialog is shown while hosting is still under way, the controls are left grey to match the
// waiting state.
void HostDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog that closed because its match started comes back ready to listen again.
    if (m_match.phase() != NetworkMatch::Phase::Hosting) {
        portField->setEnabled(true);
        listenButton->setEnabled(true);
        portField->setFocus();
    }
}

// Cancel, Escape and the window's close button all end up here. The match is cancelled only in the
// Hosting phase, so closing the dialog in another phase leaves the match alone.
void HostDialog::reject()
{
    if (m_match.phase() == NetworkMatch::Phase::Hosting)
        m_match.cancel();
    portField->setEnabled(true);
    listenButton->setEnabled(true);
    QDialog::reject();
}

// ---- joining ----

JoinDialog::JoinDialog(NetworkMatch& match, GameModel& model, QWidget* parent)
    : QDialog(parent), m_match(match), m_model(model)
{
    setWindowTitle(QStringLiteral("Join a network match"));
    setObjectName(QStringLiteral("joinDialog"));
    setWindowModality(Qt::WindowModal);
    matchesList = new QListWidget;
    matchesList->setMinimumSize(320, 90);
    addressField = new QLineEdit;
    addressField->setMaxLength(270);
    addressField->setPlaceholderText(QStringLiteral("address or address:port"));
    joinButton = new QPushButton(QStringLiteral("Join"));
    cancelButton = new QPushButton(QStringLiteral("Cancel"));
    helpButton = new QPushButton(QStringLiteral("Help"));
    helpButton->setAutoDefault(false);
    statusLabel = new QLabel(QStringLiteral("Looking for matches on the local network..."));
    statusLabel->setWordWrap(true);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Address:")));
    row->addWidget(addressField);
    row->addWidget(joinButton);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(helpButton);
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Matches on the local network:")));
    layout->addWidget(matchesList);
    layout->addLayout(row);
    layout->addWidget(statusLabel);
    layout->addLayout(buttons);
    joinButton->setDefault(true);

    connect(joinButton, &QPushButton::clicked, this, handler(this, &JoinDialog::joinClick));
    connect(addressField, &QLineEdit::returnPressed, this, handler(this, &JoinDialog::joinClick));
    connect(cancelButton, &QPushButton::clicked, this, &JoinDialog::reject);
    // Only a match the person picks fills the field: the first one found becomes the list's
    // current item by itself, and must not overwrite an address typed by hand.
    connect(matchesList, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> picked = matchesList->selectedItems();
        if (!picked.isEmpty())
            addressField->setText(picked.first()->data(Qt::UserRole).toString());
    });
    // Activating an entry, by a double click for instance, joins it at once, while merely
    // selecting it just fills the field. The field is set first because joinClick reads the
    // address from there.
    connect(matchesList, &QListWidget::itemActivated, this, [this](QListWidgetItem* activated) {
        addressField->setText(activated->data(Qt::UserRole).toString());
        guard([&] { joinClick(); });
    });
}

void JoinDialog::setAddress(const QString& text) { addressField->setText(text); }

// The values are used when showEvent builds a finder, so a call while the dialog is open takes
// effect at its next opening.
void JoinDialog::setDiscovery(quint16 discoveryPort, QList<QHostAddress> targets)
{
    m_discoveryPort = discoveryPort;
    m_targets = std::move(targets);
}

// A port left out is filled with the default: "desk" gives host desk on net::kDefaultPort, while
// "desk:4000" gives port 4000.
void JoinDialog::joinClick()
{
    const auto endpoint = net::parseEndpoint(addressField->text().toStdString(), net::kDefaultPort);
    if (!endpoint) {
        statusLabel->setText(QStringLiteral("Type a host name or an address, with a port if it is not %1 (desk:24690).")
                                 .arg(net::kDefaultPort));
        return;
    }
    // Stored before the attempt, so an address that fails to connect is still offered next time,
    // unlike the host's port, which is kept only on success.
    m_model.keepJoinAddress(net::formatEndpoint(*endpoint));
    statusLabel->setText(QStringLiteral("Joining %1...").arg(QString::fromStdString(net::formatEndpoint(*endpoint))));
    // Stays grey while the attempt runs, until showFailure or the next showEvent enables it.
    joinButton->setEnabled(false);
    m_match.join(QString::fromStdString(endpoint->host), endpoint->port);
}

void JoinDialog::showFailure(const QString& text)
{
    statusLabel->setText(text);
    joinButton->setEnabled(true);
}

// Adds an announced match once, using address and port as its identity. A repeat is ignored even
// if its name has changed, and a match heard from two addresses gets two entries.
void JoinDialog::found(const net::DiscoveryFinder::Match& match)
{
    const QString where = joinAddressText(match.address, match.port);
    for (int i = 0; i < matchesList->count(); ++i)
        if (matchesList->item(i)->data(Qt::UserRole).toString() == where)
            return;
    // For a match called Den at W the caption is "Den (W)", with " - another version" added if the
    // versions differ; without a name it is just W. Joining uses the plain address stored under
    // UserRole, so the caption can change freely.
    QString caption = match.name.isEmpty() ? where : match.name + QStringLiteral(" (") + where + u')';
    if (!match.sameVersion)
        caption += QStringLiteral(" - another version");
    auto* entry = new QListWidgetItem(caption, matchesList);
    entry->setData(Qt::UserRole, where);
}

// Each opening starts with an empty list and a new finder, so entries from an earlier search do
// not linger. Join is enabled here because a dialog closed by a successful join still has it grey.
void JoinDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    matchesList->clear();
    joinButton->setEnabled(true);
    m_finder = std::make_unique<net::DiscoveryFinder>(m_discoveryPort, m_targets);
    m_finder->onFound = [this](const net::DiscoveryFinder::Match& m) { found(m); };
}

void JoinDialog::hideEvent(QHideEvent* event)
{
    // Announcements are listened for only while the dialog is open.
    m_finder.reset();
    QDialog::hideEvent(event);
}

// Only an attempt still in the Joining phase is cancelled; once the match is playing, closing this
// dialog must not end it.
void JoinDialog::reject()
{
    if (m_match.phase() == NetworkMatch::Phase::Joining)
        m_match.cancel();
    QDialog::reject();
}

// ---- the items ----

NetworkItems::NetworkItems(GameController& controller, GameModel& model, QMenu& extras, QWidget* window)
    : QObject(window), m_model(model), m_window(window)
{
    // Made before the dialogs because both take a reference to it.
    m_match = new NetworkMatch(controller, model, this);
    m_host = new HostDialog(*m_match, model, window);
    m_join = new JoinDialog(*m_match, model, window);
    offerHelp(*m_host, m_host->helpButton, model, QStringLiteral("network"));
    offerHelp(*m_join, m_join->helpButton, model, QStringLiteral("network"));
    hostItem = hintedItem(extras, "Host a network match...", "Wait for a player on another machine");
    joinItem = hintedItem(extras, "Join a network match...", "Play a match hosted on another machine");
    connect(hostItem, &QAction::triggered, this, handler(this, &NetworkItems::hostClick));
    connect(joinItem, &QAction::triggered, this, handler(this, &NetworkItems::joinClick));

    m_match->onPhaseChanged = [this] {
        if (m_match->phase() == NetworkMatch::Phase::Playing) {
            // accept() closes the dialogs without passing through their reject(), which is where a
            // pending match gets cancelled. Both are closed, whichever one started the match.
            m_host->accept();
            m_join->accept();
            m_window->activateWindow();
        }
    };
    m_match->onJoinerTurnedAway = [this](const QString& text) { m_host->showTurnedAway(text); };
    // A message goes to the open dialog, which also frees its controls for another try; with
    // neither open it appears in a separate box.
    m_match->onNotice = [this](const QString& text) {
        if (m_host->isVisible())
            m_host->showFailure(text);
        else if (m_join->isVisible())
            m_join->showFailure(text);
        else
            notice(text);
    };
    // The subscription is keyed by this object, and the destructor removes it so the model does
    // not call back into a destroyed object.
    m_model.subscribe(this, [this](GameModel::Change change) {
        if (change == GameModel::Change::Session)
            showState();
    });
    // Sets the items for the session as it stands now, without waiting for the first change.
    showState();
}

NetworkItems::~NetworkItems() { m_model.unsubscribe(this); }

// Hosting and joining are both offered only between sessions, so a game in progress cannot be
// replaced from these items.
void NetworkItems::showState()
{
    const bool idle = !m_model.session().inProgress();
    hostItem->setEnabled(idle);
    joinItem->setEnabled(idle);
}

void NetworkItems::hostClick()
{
    // Offers the port of the last successful Listen, or the default if none was kept.
    m_host->setPort(m_model.netPort().value_or(net::kDefaultPort));
    // The dialog is reused, so text left from the previous opening has to be replaced.
    m_host->statusLabel->setText(QStringLiteral("Choose the port others join on, then Listen."));
    m_host->open();
}

void NetworkItems::joinClick()
{
    m_join->setAddress(QString::fromStdString(m_model.joinAddress()));
    m_join->statusLabel->setText(QStringLiteral("Looking for matches on the local network..."));
    m_join->open();
}

// Hosts without waiting for a click, through the same steps as the dialog. It opens first because
// showEvent enables the controls and listenClick then greys them, and because a failure needs the
// dialog visible to be seen.
void NetworkItems::hostAt(quint16 port)
{
    m_host->setPort(port);
    m_host->open();
    m_host->listenClick();
}

// The order matters here too: showEvent enables Join and clears the list, so joinClick has to come
// after open() for the button to stay grey during the attempt.
void NetworkItems::joinAt(const net::Endpoint& endpoint)
{
    m_join->setAddress(QString::fromStdString(net::formatEndpoint(endpoint)));
    m_join->open();
    m_join->joinClick();
}

// One box serves successive notices: a new message replaces the text of a box still open instead
// of stacking another on top.
void NetworkItems::notice(const QString& text)
{
    if (!m_notice) {
        m_notice = new QMessageBox(QMessageBox::Information, QStringLiteral("Network match"), text, QMessageBox::Ok, m_window);
        m_notice->setObjectName(QStringLiteral("networkNotice"));
        // Non-modal, so play in the main window can go on while the notice is up.
        m_notice->setWindowModality(Qt::NonModal);
        // The box deletes itself when closed, so m_notice must read as null afterwards for the
        // next notice to build a new one.
        m_notice->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_notice->setText(text);
    m_notice->show();
}

}  // namespace brikx::engine
