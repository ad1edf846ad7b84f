/*
 * Runs one match connection over TCP, as host or as joiner, from the first hello to the close.
 * host() and join() both lead to adopt(), which sets up a socket with a fresh reader and
 * conversation. Bytes then go through readIncoming(), which cuts them into messages and checks
 * their turn, to handle(), which settles hellos and refusals itself and passes match messages to
 * onMessage. Failures meet in fail(), which picks between a quiet close, dropping one joiner and
 * reporting to onFailed. The end flags tell an expected close from a broken connection.
 */
#include "game/net/netsession.h"

#include "game/net/discovery.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace brikx::net {

namespace {

constexpr int kConnectTimeoutMs = 5000;
// Read in pieces, so the reader never holds more than a piece and one unfinished frame.
constexpr qint64 kReadPiece = 4096;

QString words(const char* text) { return QString::fromLatin1(text); }

}  // namespace

NetSession::NetSession(QObject* parent)
    : QObject(parent), m_heartbeat(new QTimer(this)), m_connectTimeout(new QTimer(this)),
      m_helloDeadline(new QTimer(this)), m_drainTimeout(new QTimer(this))
{
    m_clock.start();
    m_helloDeadline->setSingleShot(true);
    m_helloDeadline->setInterval(kHelloDeadlineMs);
    // The interval is read back for the text, so a deadline changed by setHelloDeadline() is
    // reported as it stands: 1500 ms reads as 1.5 seconds.
    connect(m_helloDeadline, &QTimer::timeout, this, [this] {
        if (m_socket && !m_helloAccepted)
            fail(QStringLiteral("The other side sent no hello within %1 seconds of connecting; the connection is closed.")
                     .arg(double(m_helloDeadline->interval()) / 1000.0));
    });
    m_drainTimeout->setSingleShot(true);
    m_drainTimeout->setInterval(kDrainMs);
    // Ends the wait begun in closeAfterEnd() when the other side never closes its end.
    connect(m_drainTimeout, &QTimer::timeout, this, &NetSession::close);
    // A peer with nothing to say is heard only through its beats, so this interval must stay
    // shorter than kSilenceMs.
    m_heartbeat->setInterval(kHeartbeatMs);
    connect(m_heartbeat, &QTimer::timeout, this, &NetSession::tick);
    m_connectTimeout->setSingleShot(true);
    m_connectTimeout->setInterval(kConnectTimeoutMs);
    connect(m_connectTimeout, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("No match answered at %1 within %2 seconds.").arg(m_joinTarget).arg(kConnectTimeoutMs / 1000));
    });
}

NetSession::~NetSession() { close(); }

void NetSession::setHelloDeadline(int ms) { m_helloDeadline->setInterval(ms); }

bool NetSession::host(quint16 port, const QString& name, quint16 discoveryPort)
{
    // Drops any earlier connection or listener first, so a session can be used again for another
    // match.
    close();
    m_role = Role::Host;
    m_hello.role = Role::Host;
    m_server = new QTcpServer(this);
    m_server->setMaxPendingConnections(1);
    if (!m_server->listen(QHostAddress::Any, port)) {
        m_listenError = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QTcpServer::newConnection, this, &NetSession::accept);
    // serverPort() is announced rather than the argument, since listening on port 0 lets the
    // system choose one. A discovery port of 0 hosts without answering queries.
    if (discoveryPort != 0)
        m_responder = std::make_unique<DiscoveryResponder>(discoveryPort, m_server->serverPort(), name);
    return true;
}

void NetSession::join(const QString& address, quint16 port)
{
    close();
    m_role = Role::Joiner;
    m_hello.role = Role::Joiner;
    m_joinTarget = QStringLiteral("%1:%2").arg(address).arg(port);
    auto* socket = new QTcpSocket(this);
    // The socket's signals are connected before connectToHost(), so a failure to connect finds its
    // handler. The heartbeat that adopt() starts does nothing until the socket is connected.
    adopt(socket);
    connect(socket, &QTcpSocket::connected, this, [this] {
        m_connectTimeout->stop();
        m_lastHeard.start();
        m_helloDeadline->start();
        send(m_hello);
    });
    m_connectTimeout->start();
    socket->connectToHost(address, port);
}

void NetSession::accept()
{
    while (QTcpSocket* incoming = m_server ? m_server->nextPendingConnection() : nullptr) {
        // This can happen only while the first joiner's hello is awaited: handle() stops the
        // listening once that hello is accepted.
        if (m_socket) {
            // One joiner at a time: the one who came second is told so and let go.
            const std::string refusal = encode(Refuse{RefuseReason::Busy, m_hello.version});
            incoming->write(refusal.data(), qint64(refusal.size()));
            incoming->disconnectFromHost();
            connect(incoming, &QTcpSocket::disconnected, incoming, &QObject::deleteLater);
            continue;
        }
        // Qt makes the server the parent of its incoming sockets. stopListening() deletes the
        // server when the match is agreed, and without a new parent the connection would go with
        // it.
        incoming->setParent(this);
        adopt(incoming);
        m_lastHeard.start();
        m_helloDeadline->start();
        send(m_hello);
    }
}

void NetSession::adopt(QTcpSocket* socket)
{
    m_socket = socket;
    // Once Qt holds this much unread data it takes no more from the system, and TCP then slows the
    // sender down.
    m_socket->setReadBufferSize(kMaxBuffered);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // A new reader and conversation for each connection: half a frame or a turn left over from the
    // last joiner must not carry over.
    m_reader = std::make_unique<FrameReader>();
    m_conversation = std::make_unique<Conversation>(m_role);
    m_pauses = PauseGuard{};
    m_helloAccepted = false;
    m_ended = m_endSent = m_endHeard = false;
    connect(m_socket, &QTcpSocket::readyRead, this, &NetSession::readIncoming);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        if (m_ended) {
            // Whatever came before the close is read first: the last frames may be in it.
            if (m_draining)
                readIncoming();
            close();
            return;
        }
        fail(words("The other player's game closed the connection."));
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            return;  // the disconnection says it
        if (m_ended) {
            // An error after the end loses no match, so it is not reported.
            close();
            return;
        }
        if (m_role == Role::Joiner && !m_helloAccepted)
            fail(QStringLiteral("Could not reach a match at %1: %2.").arg(m_joinTarget, m_socket->errorString()));
        else
            fail(QStringLiteral("The connection to the other player broke: %1.").arg(m_socket->errorString()));
    });
    m_heartbeat->start();
}

void NetSession::send(const Message& message)
{
    // Without a connection the message is dropped silently, so leave() and tick() need no answer
    // from here.
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    // Bytes pile up here when the other side stops reading. Heartbeats pass this check too, so it
    // is made even when no moves are sent.
    if (m_socket->bytesToWrite() > qint64(kMaxBuffered)) {
        fail(words("The other player's machine takes nothing more; the match is closed."));
        return;
    }
    const MessageType type = typeOf(message);
    // The conversation otherwise learns only of incoming messages, through accept(), so a start
    // sent from this side has to be told to it.
    if (type == MessageType::Start && m_conversation)
        m_conversation->startSent();
    // Set before the write, so a close or error that follows counts as the expected end and not as
    // a broken match.
    if (type == MessageType::Leave || type == MessageType::GameOver)
        m_ended = m_endSent = true;
    const std::string bytes = encode(message);
    m_socket->write(bytes.data(), qint64(bytes.size()));
}

void NetSession::readIncoming()
{
    // A callback may close this session (and let go of the socket) while messages are read.
    while (m_socket && m_socket->bytesAvailable() > 0) {
        char piece[kReadPiece];
        const qint64 got = m_socket->read(piece, sizeof piece);
        if (got <= 0)
            break;
        // Any bytes count as a sign of life, not only heartbeats.
        m_lastHeard.start();
        // The frames of one piece are handled before the next is read: 10000 waiting bytes are fed
        // as 4096, 4096 and 1808.
        if (m_reader->feed(std::string_view(piece, std::size_t(got))) != FrameReader::Status::Ok) {
            fail(words("The other game sent something this game cannot read; the match is closed."));
            return;
        }
        while (m_socket && m_reader) {
            const std::optional<Message> message = m_reader->next();
            if (!message) {
                if (m_reader->failed()) {
                    fail(words("The other game sent something this game cannot read; the match is closed."));
                    return;
                }
                break;
            }
            // The turn is checked before anything acts on the message, so handle() and onMessage
            // see only what the conversation accepted.
            if (!m_conversation->accept(*message)) {
                fail(words("The other game sent a message out of turn; the match is closed."));
                return;
            }
            // Pauses and continues share one guard. m_clock runs from construction and is not
            // restarted, so the times given to the guard never go back.
            if ((std::holds_alternative<Pause>(*message) || std::holds_alternative<Continue>(*message))
                && !m_pauses.allow(m_clock.elapsed())) {
                fail(words("The other game paused and continued faster than any person can; the match is closed."));
                return;
            }
            handle(*message);
        }
    }
}

void NetSession::handle(const Message& message)
{
    if (const auto* refuse = std::get_if<Refuse>(&message)) {
        fail(refusalText(refuse->reason, refuse->version, m_hello.version));
        return;
    }
    if (const auto* hello = std::get_if<Hello>(&message)) {
        // The refusal goes out before fail() drops the socket, so the other side can tell its
        // player why. dropSocket() lets bytes still unwritten leave first.
        if (const auto reason = mismatch(m_hello, *hello)) {
            const std::string refusal = encode(Refuse{*reason, m_hello.version});
            m_socket->write(refusal.data(), qint64(refusal.size()));
            m_socket->flush();
            fail(refusalText(*reason, hello->version, m_hello.version));
            return;
        }
        // Set before the callback runs, because fail() uses it to tell a joiner that may be
        // dropped from a match that has broken. onPeerReady comes last, as it may close the
        // session.
        m_helloAccepted = true;
        m_helloDeadline->stop();
        if (m_role == Role::Host)
            stopListening();
        if (onPeerReady)
            onPeerReady();
        return;
    }
    if (std::holds_alternative<Heartbeat>(message))
        return;
    // Set before onMessage, so a callback that calls closeAfterEnd() finds the end already heard
    // and does not wait for it.
    if (std::holds_alternative<Leave>(message) || std::holds_alternative<GameOver>(message))
        m_ended = m_endHeard = true;
    if (onMessage)
        onMessage(message);
}

void NetSession::tick()
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    // Silence is looked for only on a beat, so the report can come up to one kHeartbeatMs after
    // kSilenceMs has passed.
    if (m_lastHeard.isValid() && m_lastHeard.elapsed() > kSilenceMs) {
        fail(QStringLiteral("Nothing has come from the other player's machine for %1 seconds: the connection is lost.")
                 .arg(kSilenceMs / 1000));
        return;
    }
    send(Heartbeat{});
}

void NetSession::fail(const QString& reason)
{
    // Once the match has ended there is nothing left to lose: the other side's last frames
    // were only awaited.
    if (m_draining) {
        close();
        return;
    }
    // A joiner that failed before the match began is dropped; the host goes on listening.
    if (m_role == Role::Host && m_server && !m_helloAccepted) {
        // dropSocket() and not close(): the server and the discovery responder must live on for
        // the next joiner.
        dropSocket();
        if (onJoinerDropped)
            onJoinerDropped(reason);
        return;
    }
    // Closed before the callback, so onFailed finds an idle session and may host or join again
    // from inside it.
    close();
    if (onFailed)
        onFailed(reason);
}

void NetSession::dropSocket()
{
    m_heartbeat->stop();
    m_connectTimeout->stop();
    m_helloDeadline->stop();
    if (m_socket) {
        QTcpSocket* socket = m_socket;
        m_socket = nullptr;
        // The pointer is cleared and the signals cut first: abort() raises disconnected, which
        // would otherwise come back into fail().
        socket->disconnect(this);
        // Whatever is still to be written goes out before the connection closes.
        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() > 0) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromHost();
            // With the socket as context, this timer dies with it if the disconnection deletes it
            // first. Otherwise an unfinished close is cut off after 5000 ms.
            QTimer::singleShot(kConnectTimeoutMs, socket, [socket] { socket->abort(); socket->deleteLater(); });
        } else {
            socket->abort();
            socket->deleteLater();
        }
    }
    m_reader.reset();
    m_conversation.reset();
    m_helloAccepted = false;
}

void NetSession::leave()
{
    // On a live connection this sets m_endSent, which closeAfterEnd() reads; without one nothing
    // is sent and the session closes at once.
    send(Leave{});
    closeAfterEnd();
}

void NetSession::closeAfterEnd()
{
    stopListening();
    // Waiting makes sense only if our end went out, theirs has not come and the line is up. While
    // draining, messages still reach onMessage; a disconnection, an error or the timeout finishes
    // it through close().
    if (!m_endSent || m_endHeard || !connected()) {
        close();
        return;
    }
    // TCP keeps the order: the other side's close comes after every frame it sent.
    m_draining = true;
    m_drainTimeout->start();
}

// Calls none of the callbacks and may be called repeatedly. The end flags are cleared so that the
// next connection starts without them.
void NetSession::close()
{
    m_drainTimeout->stop();
    m_draining = false;
    stopListening();
    dropSocket();
    m_ended = m_endSent = m_endHeard = false;
}

void NetSession::stopListening()
{
    m_responder.reset();
    if (m_server) {
        m_server->close();
        // Deletion is put off because this can run below accept(), inside the server's own signal.
        m_server->deleteLater();
        m_server = nullptr;
    }
}

bool NetSession::listening() const { return m_server && m_server->isListening(); }

// False for a joiner that is still connecting, although m_socket is already set.
bool NetSession::connected() const { return m_socket && m_socket->state() == QAbstractSocket::ConnectedState; }

quint16 NetSession::port() const { return m_server ? m_server->serverPort() : 0; }

QString NetSession::refusalText(RefuseReason reason, std::uint16_t theirVersion, std::uint16_t ourVersion)
{
    switch (reason) {
    case RefuseReason::Version:
        return QStringLiteral("The other game speaks version %1 of the match, this one version %2: the match is refused.")
            .arg(theirVersion)
            .arg(ourVersion);
    case RefuseReason::Rules:
        return words("The other game plays by other rules: the match is refused.");
    case RefuseReason::Busy:
        return words("That match has its two players already.");
    }
    // Reached by a reason outside the named values.
    return words("The match is refused.");
}

}  // namespace brikx::net
