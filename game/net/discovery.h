// Finding network matches on the local network: a host answers discovery queries while it
// listens; the join dialog asks while it is open. Both sides hold one UDP socket only for that
// time, and read nothing but the fixed datagrams of protocol.h.
#pragma once

#include "game/net/protocol.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;
class QUdpSocket;

namespace brikx::net {

// The host's side: answers every query with where its match listens.
class DiscoveryResponder : public QObject {
public:
    DiscoveryResponder(quint16 discoveryPort, quint16 matchPort, const QString& name, QObject* parent = nullptr);
    ~DiscoveryResponder() override;
    bool bound() const;

private:
    void answer();

    QUdpSocket* m_socket;
    std::string m_announce;
};

// The joiner's side: asks every second while it lives and reports each match that answers.
class DiscoveryFinder : public QObject {
public:
    struct Match {
        QHostAddress address;
        quint16 port = 0;
        QString name;
        bool sameVersion = true;
    };

    // Asks at once and then every second on DISCOVERYPORT of TARGETS (discoveryTargets() when
    // empty).
    explicit DiscoveryFinder(quint16 discoveryPort = kDiscoveryPort, QList<QHostAddress> targets = {},
                             QObject* parent = nullptr);
    ~DiscoveryFinder() override;

    std::function<void(const Match& match)> onFound;

private:
    void ask();
    void read();

    QUdpSocket* m_socket;
    QTimer* m_timer;
    quint16 m_port;
    QList<QHostAddress> m_targets;
};

// Where queries go: the addresses in BRIKX_DISCOVERY_TARGETS (comma-separated) when it is set,
// otherwise the broadcast address of every interface that is up and can broadcast, and the
// loopback (a match hosted on this machine).
QList<QHostAddress> discoveryTargets();

// The addresses others can join this machine at: every IPv4 address of an interface that is up,
// the loopback last.
QList<QHostAddress> joinableAddresses();

}  // namespace brikx::net
