// One side of a network match's connection on Qt Network: hosting (a listening QTcpServer for
// one joiner, and the discovery answer) or joining (a QTcpSocket), the hellos, the heartbeat and
// the watch for silence, and every check of what arrives (protocol.h). It knows nothing of wells
// or windows: whole messages go to onMessage, and anything that ends the connection goes to
// onFailed once, in words a player can read.
//
// Limits held whatever the other side does: at most kMaxBuffered bytes waiting in either
// direction, one unfinished frame in the reader, one joiner at a time; a malformed or
// out-of-order frame, a silence of kSilenceMs, no hello within kHelloDeadlineMs of the
// connection (heartbeats do not put it off), pauses faster than a person gives them
// (PauseGuard) or a closed connection ends it.
#pragma once

#include "game/net/protocol.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace brikx::net {

class DiscoveryResponder;

class NetSession : public QObject {
public:
    explicit NetSession(QObject* parent = nullptr);
    ~NetSession() override;

    // Listens on PORT of every address for one joiner, and answers discovery queries on
    // DISCOVERYPORT (0: none) with NAME. False, with listenError(), when the port cannot be had.
    bool host(quint16 port, const QString& name, quint16 discoveryPort = kDiscoveryPort);
    // Connects to a host; the result comes through the callbacks.
    void join(const QString& address, quint16 port);
    // The hello this side sends (tests pretend to be another version with it).
    void setHello(const Hello& hello) { m_hello = hello; }
    // How long the other side has for its hello (tests shorten it).
    void setHelloDeadline(int ms);

    // Sends MESSAGE when connected; nothing otherwise. A peer that takes nothing ends the
    // connection once kMaxBuffered bytes wait for it.
    void send(const Message& message);
    // Sends Leave, lets it go out and closes as closeAfterEnd does: onFailed never follows.
    void leave();
    // Closes once the match has ended. When this side sent Leave or GameOver and heard none,
    // the other side may have sent frames before it heard the end: those still come to
    // onMessage until it closes the connection, or for kDrainMs at most, so that both screens
    // end on the same counters. Otherwise it closes at once. onFailed never follows.
    void closeAfterEnd();
    // Closes everything at once, quietly: no callback follows.
    void close();
    // Stops listening and answering discovery; a connection stays.
    void stopListening();

    Role role() const { return m_role; }
    bool listening() const;
    bool connected() const;
    // Between closeAfterEnd and the close it waits for.
    bool draining() const { return m_draining; }
    quint16 port() const;
    QString listenError() const { return m_listenError; }

    // Both hellos agree: the host now sends Start; the joiner waits for it (it comes to
    // onMessage like every message after the hellos).
    std::function<void()> onPeerReady;
    std::function<void(const Message& message)> onMessage;
    // The connection ended for REASON; the session is closed by then. For a host, a joiner
    // that failed before the match started is only dropped: hosting goes on, and
    // onJoinerDropped hears why.
    std::function<void(const QString& reason)> onFailed;
    std::function<void(const QString& reason)> onJoinerDropped;

    // The words for a refusal, either way.
    static QString refusalText(RefuseReason reason, std::uint16_t theirVersion, std::uint16_t ourVersion);

private:
    void accept();
    void adopt(QTcpSocket* socket);
    void readIncoming();
    void handle(const Message& message);
    void tick();
    void fail(const QString& reason);
    void dropSocket();

    Role m_role = Role::Host;
    Hello m_hello = ourHello(Role::Host);
    QTcpServer* m_server = nullptr;
    std::unique_ptr<DiscoveryResponder> m_responder;
    QTcpSocket* m_socket = nullptr;
    QTimer* m_heartbeat = nullptr;
    QTimer* m_connectTimeout = nullptr;
    QTimer* m_helloDeadline = nullptr;
    QElapsedTimer m_clock;
    PauseGuard m_pauses;
    QElapsedTimer m_lastHeard;
    std::unique_ptr<FrameReader> m_reader;
    std::unique_ptr<Conversation> m_conversation;
    bool m_helloAccepted = false;
    bool m_ended = false;  // a Leave or GameOver went either way: a close is expected
    bool m_endSent = false;
    bool m_endHeard = false;
    bool m_draining = false;
    QTimer* m_drainTimeout = nullptr;
    QString m_listenError;
    QString m_joinTarget;
};

}  // namespace brikx::net
