/*
 * Lets a host and a joiner find each other over UDP. The finder sends a query with its nonce on a
 * timer; the responder copies that nonce into a prepared announce and sends it back to the port
 * the query came from. The finder drops answers that carry another nonce, tells matches apart by
 * address and announced port, and hands a new one to onFound. Each side counts datagrams through
 * its own SourceLimit and starts new rounds from its own timer.
 */
#include "game/net/discovery.h"

#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>

#include <random>

namespace brikx::net {

namespace {

constexpr int kAskEveryMs = 1000;  // also the round of the limits on each source
// A datagram larger than any of ours is read and dropped, never kept.
constexpr qint64 kDatagramRoom = 64;

}  // namespace

bool SourceLimit::take(const QHostAddress& source, quint16 port)
{
    QString key = source.toString() + u':' + QString::number(port);
    auto it = m_counts.find(key);
    if (it == m_counts.end()) {
        // Past the table's size, every new source shares one count.
        if (m_counts.size() >= kMaxSources)
            key = QStringLiteral("*");
        it = m_counts.insert(key, 0);
        it = m_counts.find(key);
    }
    // With a share of 4, a source in the table is taken at counts 0 to 3; its fifth datagram is
    // refused until newRound() empties the table.
    if (*it >= m_perSource)
        return false;
    ++*it;
    return true;
}

DiscoveryResponder::DiscoveryResponder(quint16 discoveryPort, quint16 matchPort, const QString& name, QObject* parent)
    : QObject(parent), m_socket(new QUdpSocket(this)), m_round(new QTimer(this))
{
    // The nonce stays 0 here; answerDatagram() fills it in on a copy for each query.
    m_announce = Announce{kProtocolVersion, matchPort, 0, name.toStdString()};
    // Shared, so that two matches hosted on one machine both answer.
    m_socket->bind(QHostAddress::AnyIPv4, discoveryPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
    connect(m_socket, &QUdpSocket::readyRead, this, &DiscoveryResponder::answer);
    connect(m_round, &QTimer::timeout, this, [this] { m_limit.newRound(); });
    m_round->start(kAskEveryMs);
}

DiscoveryResponder::~DiscoveryResponder() = default;

bool DiscoveryResponder::bound() const { return m_socket->state() == QAbstractSocket::BoundState; }

void DiscoveryResponder::answerDatagram(std::string_view datagram, const QHostAddress& sender, quint16 senderPort,
                                        const std::function<void(const std::string& answer)>& send)
{
    // A datagram that is no query is turned away before take(), so it uses up none of its source's
    // share. A sender port of 0 leaves nowhere to answer.
    const std::optional<std::uint64_t> nonce = readQuery(datagram);
    if (!nonce || senderPort == 0 || !m_limit.take(sender, senderPort))
        return;
    Announce announce = m_announce;
    announce.nonce = *nonce;
    send(encodeAnnounce(announce));
}

void DiscoveryResponder::answer()
{
    // Every waiting datagram is read, since Qt gives no further readyRead() while one is left.
    while (m_socket->hasPendingDatagrams()) {
        char buffer[kDatagramRoom];
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 size = m_socket->readDatagram(buffer, sizeof buffer, &sender, &senderPort);
        if (size <= 0)
            continue;
        answerDatagram(std::string_view(buffer, std::size_t(size)), sender, senderPort, [&](const std::string& answer) {
            m_socket->writeDatagram(answer.data(), qint64(answer.size()), sender, senderPort);
        });
    }
}

DiscoveryFinder::DiscoveryFinder(quint16 discoveryPort, QList<QHostAddress> targets, QObject* parent)
    : QObject(parent), m_socket(new QUdpSocket(this)), m_timer(new QTimer(this)), m_port(discoveryPort),
      m_targets(targets.isEmpty() ? discoveryTargets() : std::move(targets))
{
    std::random_device device;
    // Two 32-bit draws make the high and low halves. The nonce stays the same for the finder's
    // life, so a late answer to an earlier query still counts.
    m_nonce = (std::uint64_t(device()) << 32) ^ device();
    m_socket->bind(QHostAddress::AnyIPv4, 0);
    connect(m_socket, &QUdpSocket::readyRead, this, &DiscoveryFinder::read);
    connect(m_timer, &QTimer::timeout, this, &DiscoveryFinder::ask);
    m_timer->start(kAskEveryMs);
    // The first query waits for the event loop, so the creator can still set onFound after
    // construction.
    QTimer::singleShot(0, this, &DiscoveryFinder::ask);
}

DiscoveryFinder::~DiscoveryFinder() = default;

void DiscoveryFinder::ask()
{
    m_limit.newRound();
    const std::string query = encodeQuery(m_nonce);
    for (const QHostAddress& target : m_targets)
        m_socket->writeDatagram(query.data(), qint64(query.size()), target, m_port);
}

void DiscoveryFinder::read()
{
    while (m_socket->hasPendingDatagrams()) {
        char buffer[kDatagramRoom];
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 size = m_socket->readDatagram(buffer, sizeof buffer, &sender, &senderPort);
        if (size > 0)
            take(std::string_view(buffer, std::size_t(size)), sender, senderPort);
    }
}

void DiscoveryFinder::take(std::string_view datagram, const QHostAddress& sender, quint16 senderPort)
{
    // Unlike in the responder, the share is taken before decoding, so unreadable datagrams count
    // against their source too.
    if (m_seen.size() >= kMaxMatches || !m_limit.take(sender, senderPort))
        return;
    const auto announce = decodeAnnounce(datagram);
    if (!announce || announce->nonce != m_nonce)
        return;
    // An IPv4 sender may come as an IPv4-mapped IPv6 address.
    bool isV4 = false;
    const quint32 v4 = sender.toIPv4Address(&isV4);
    const QHostAddress address = isV4 ? QHostAddress(v4) : sender;
    // The announced match port, not the sender's, makes the key: two matches hosted on one machine
    // are two entries.
    const QString where = address.toString() + u':' + QString::number(announce->port);
    if (m_seen.contains(where))
        return;
    m_seen.insert(where);
    if (onFound)
        onFound(Match{address, announce->port, QString::fromStdString(announce->name),
                      announce->version == kProtocolVersion});
}

QList<QHostAddress> discoveryTargets()
{
    QList<QHostAddress> targets;
    const QByteArray given = qgetenv("BRIKX_DISCOVERY_TARGETS");
    if (!given.isEmpty()) {
        for (const QByteArray& part : given.split(',')) {
            // An entry that is no numeric address, such as a host name, is skipped. If none is
            // left the list is empty, and the interfaces are not tried instead.
            QHostAddress address;
            if (address.setAddress(QString::fromLatin1(part.trimmed())))
                targets.append(address);
        }
        return targets;
    }
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        const auto flags = nic.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::CanBroadcast)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : nic.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.broadcast().isNull())
                targets.append(entry.broadcast());
    }
    targets.append(QHostAddress(QHostAddress::LocalHost));
    return targets;
}

QList<QHostAddress> joinableAddresses()
{
    QList<QHostAddress> addresses;
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        // Being able to broadcast does not matter here, unlike in discoveryTargets(): a joiner
        // connects to the address itself.
        if (!(nic.flags() & QNetworkInterface::IsUp) || (nic.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : nic.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                addresses.append(entry.ip());
    }
    addresses.append(QHostAddress(QHostAddress::LocalHost));
    return addresses;
}

}  // namespace brikx::net
