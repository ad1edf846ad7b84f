// The network match's items of the game window's Extras menu, "Host a network match..." and
// "Join a network match...", enabled only while no game runs, and their two dialogs:
// - HostDialog: the port to listen on (24680 unless changed, the last one kept in the Extras
//   subkey through the model), "Listen", and the addresses others can join this machine at; it closes when the
//   match starts, and Cancel stops listening.
// - JoinDialog: the matches hosted on the local network (found while the dialog is open), a
//   field for an address and port typed by hand (the last one kept in the Extras subkey),
//   "Join" and Cancel.
// What a person must read when no dialog is open (a lost connection, a forfeit) comes in a
// message box of its own, "Network match", that does not stop the game window.
#pragma once

#include "game/net/discovery.h"
#include "game/net/endpoint.h"

#include <QDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace brikx {
class GameModel;
}

namespace brikx::engine {

class GameController;
class NetworkMatch;

class HostDialog : public QDialog {
public:
    HostDialog(NetworkMatch& match, GameModel& model, QWidget* parent);
    // Listens on the port in the field; the field keeps what was typed when it is no port.
    void listenClick();
    void setPort(quint16 port);
    void showTurnedAway(const QString& text);
    void showFailure(const QString& text);

    QLineEdit* portField;
    QPushButton* listenButton;
    QPushButton* cancelButton;
    QPushButton* helpButton;  // and F1: the help file's topic on network matches
    QLabel* statusLabel;

    // Cancel, Escape and the close box: hosting stops.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    NetworkMatch& m_match;
    GameModel& m_model;
    QString m_where;  // the addresses others can join at, while listening
};

class JoinDialog : public QDialog {
public:
    JoinDialog(NetworkMatch& match, GameModel& model, QWidget* parent);
    // Joins the match in the address field.
    void joinClick();
    void setAddress(const QString& text);
    void showFailure(const QString& text);
    // Looks for matches while the dialog is shown; DISCOVERYPORT and TARGETS are for tests.
    void setDiscovery(quint16 discoveryPort, QList<QHostAddress> targets);

    QListWidget* matchesList;
    QLineEdit* addressField;
    QPushButton* joinButton;
    QPushButton* cancelButton;
    QPushButton* helpButton;  // and F1, as the host dialog's
    QLabel* statusLabel;

    // Cancel, Escape and the close box: joining stops.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void found(const net::DiscoveryFinder::Match& match);

    NetworkMatch& m_match;
    GameModel& m_model;
    std::unique_ptr<net::DiscoveryFinder> m_finder;
    quint16 m_discoveryPort = net::kDiscoveryPort;
    QList<QHostAddress> m_targets;
};

class NetworkItems : public QObject {
public:
    // Adds the items to EXTRAS; the dialogs belong to WINDOW.
    NetworkItems(GameController& controller, GameModel& model, QMenu& extras, QWidget* window);
    ~NetworkItems() override;

    void hostClick();
    void joinClick();
    // The command line's requests: hosting on PORT at once, or joining ENDPOINT at once.
    void hostAt(quint16 port);
    void joinAt(const net::Endpoint& endpoint);

    NetworkMatch& match() { return *m_match; }
    HostDialog& hostDialog() { return *m_host; }
    JoinDialog& joinDialog() { return *m_join; }
    // The last notice's box (none before the first).
    QMessageBox* noticeBox() { return m_notice; }

    QAction* hostItem = nullptr;
    QAction* joinItem = nullptr;

private:
    void showState();
    void notice(const QString& text);

    GameModel& m_model;
    QWidget* m_window;
    NetworkMatch* m_match;
    HostDialog* m_host;
    JoinDialog* m_join;
    QPointer<QMessageBox> m_notice;
};

}  // namespace brikx::engine
