#include "game/net/discovery.h"

#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>

namespace brikx::net {

namespace {

constexpr int kAskEveryMs = 1000;
// A datagram larger than any of ours is read and dropped, never kept.
constexpr qint64 kDatagramRoom = 64;

}  // namespace

DiscoveryResponder::DiscoveryResponder(quint16 discoveryPort, quint16 matchPort, const QString& name, QObject* parent)
    : QObject(parent), m_socket(new QUdpSocket(this))
{
    m_announce = encodeAnnounce(Announce{kProtocolVersion, matchPort, name.toStdString()});
    // Shared, so that two matches hosted on one machine both answer.
    m_socket->bind(QHostAddress::AnyIPv4, discoveryPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
    connect(m_socket, &QUdpSocket::readyRead, this, &DiscoveryResponder::answer);
}

DiscoveryResponder::~DiscoveryResponder() = default;

bool DiscoveryResponder::bound() const { return m_socket->state() == QAbstractSocket::BoundState; }

void DiscoveryResponder::answer()
{
    while (m_socket->hasPendingDatagrams()) {
        char buffer[kDatagramRoom];
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 size = m_socket->readDatagram(buffer, sizeof buffer, &sender, &senderPort);
        if (size <= 0 || senderPort == 0 || !isQuery(std::string_view(buffer, std::size_t(size))))
            continue;
        m_socket->writeDatagram(m_announce.data(), qint64(m_announce.size()), sender, senderPort);
    }
}

DiscoveryFinder::DiscoveryFinder(quint16 discoveryPort, QList<QHostAddress> targets, QObject* parent)
    : QObject(parent), m_socket(new QUdpSocket(this)), m_timer(new QTimer(this)), m_port(discoveryPort),
      m_targets(targets.isEmpty() ? discoveryTargets() : std::move(targets))
{
    m_socket->bind(QHostAddress::AnyIPv4, 0);
    connect(m_socket, &QUdpSocket::readyRead, this, &DiscoveryFinder::read);
    connect(m_timer, &QTimer::timeout, this, &DiscoveryFinder::ask);
    m_timer->start(kAskEveryMs);
    QTimer::singleShot(0, this, &DiscoveryFinder::ask);
}

DiscoveryFinder::~DiscoveryFinder() = default;

void DiscoveryFinder::ask()
{
    const std::string query = encodeQuery();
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
        if (size <= 0)
            continue;
        const auto announce = decodeAnnounce(std::string_view(buffer, std::size_t(size)));
        if (!announce || !onFound)
            continue;
        // An IPv4 sender may come as an IPv4-mapped IPv6 address.
        bool isV4 = false;
        const quint32 v4 = sender.toIPv4Address(&isV4);
        onFound(Match{isV4 ? QHostAddress(v4) : sender, announce->port, QString::fromStdString(announce->name),
                      announce->version == kProtocolVersion});
    }
}

QList<QHostAddress> discoveryTargets()
{
    QList<QHostAddress> targets;
    const QByteArray given = qgetenv("BRIKX_DISCOVERY_TARGETS");
    if (!given.isEmpty()) {
        for (const QByteArray& part : given.split(',')) {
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
