// Finding network matches on the local network: a host answers discovery queries while it
// listens; the join dialog asks while it is open. Both sides hold one UDP socket only for that
// time, and read nothing but the fixed datagrams of protocol.h.
#pragma once

#include "game/net/protocol.h"

#include <QHash>
#include <QHostAddress>
#include <QSet>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <string_view>

class QTimer;
class QUdpSocket;

namespace brikx::net {

// How many datagrams each source may have taken in one round, for at most kMaxSources
// sources a round (the rest count as one more source that is over its share): a flood costs a
// lookup a datagram and a bounded table, whatever addresses it claims to come from.
class SourceLimit {
public:
    static constexpr int kMaxSources = 256;
    explicit SourceLimit(int perSource) : m_perSource(perSource) {}
    // Whether one more datagram from SOURCE is taken in this round.
    bool take(const QHostAddress& source, quint16 port);
    // A new round: every source starts again.
    void newRound() { m_counts.clear(); }

private:
    int m_perSource;
    QHash<QString, int> m_counts;
};

// The host's side: answers each query of this version with where its match listens, at most
// kAnswersPerSource times a second to one source.
class DiscoveryResponder : public QObject {
public:
    static constexpr int kAnswersPerSource = 4;

    DiscoveryResponder(quint16 discoveryPort, quint16 matchPort, const QString& name, QObject* parent = nullptr);
    ~DiscoveryResponder() override;
    bool bound() const;

    // Answers every query waiting in DATAGRAM's place: what the socket delivers, given here by
    // tests and the fuzzer as SENDER's datagram; the answer, if any, goes to ANSWER.
    void answerDatagram(std::string_view datagram, const QHostAddress& sender, quint16 senderPort,
                        const std::function<void(const std::string& answer)>& send);

private:
    void answer();

    QUdpSocket* m_socket;
    QTimer* m_round;
    Announce m_announce;
    SourceLimit m_limit{kAnswersPerSource};
};

// The joiner's side: asks every second while it lives and reports each match that answers a
// query it sent, once, and at most kMaxMatches of them; a source's answers past
// kAnswersPerSource in a round are dropped unread.
class DiscoveryFinder : public QObject {
public:
    static constexpr int kMaxMatches = 64;
    static constexpr int kAnswersPerSource = 4;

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

    // What read() does with one datagram from SENDER (tests and the fuzzer give it here).
    void take(std::string_view datagram, const QHostAddress& sender, quint16 senderPort);
    // The nonce this finder's queries carry.
    std::uint64_t nonce() const { return m_nonce; }
    int found() const { return int(m_seen.size()); }

private:
    void ask();
    void read();

    QUdpSocket* m_socket;
    QTimer* m_timer;
    quint16 m_port;
    QList<QHostAddress> m_targets;
    std::uint64_t m_nonce;
    QSet<QString> m_seen;
    SourceLimit m_limit{kAnswersPerSource};
};

// Where queries go: the addresses in BRIKX_DISCOVERY_TARGETS (comma-separated) when it is set,
// otherwise the broadcast address of every interface that is up and can broadcast, and the
// loopback (a match hosted on this machine).
QList<QHostAddress> discoveryTargets();

// The addresses others can join this machine at: every IPv4 address of an interface that is up,
// the loopback last.
QList<QHostAddress> joinableAddresses();

}  // namespace brikx::net
