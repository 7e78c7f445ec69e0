/*
 * Delays the packets that chosen local ports send by holding them in a netfilter queue. enable()
 * finds iptables, opens and binds the queue, watches its descriptor and only then inserts the rule
 * that feeds the queue. disable() undoes whichever of these steps were done, in reverse. _read
 * drains the queue socket, libnetfilter_queue calls _onPacket for each packet, and a timer later
 * gives the accept verdict.
 */
#include "latency_shaper.h"

#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <arpa/inet.h>
#include <libnetfilter_queue/libnetfilter_queue.h>
#include <linux/netfilter.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Looks on PATH first, then in /usr/sbin and /sbin.
QString findTool(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    return !found.isEmpty() ? found
                            : QStandardPaths::findExecutable(
                                  name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

// The source port of an IPv4 TCP packet, or 0.
quint16 sourcePort(const unsigned char *bytes, int length)
{
    // Anything shorter than a minimal IPv4 header, or of another IP version, yields 0.
    if (length < 20 || (bytes[0] >> 4) != 4)
        return 0;
    // The low nibble is the header length in 32-bit words. A first byte of 0x45 gives 5 * 4 = 20,
    // so the source port is in bytes 20 and 21, the first two bytes of the TCP header.
    const int headerLength = (bytes[0] & 0x0f) * 4;
    if (length < headerLength + 2)
        return 0;
    return quint16((bytes[headerLength] << 8) | bytes[headerLength + 1]);
}

} // namespace

LatencyShaper::LatencyShaper(QObject *parent)
    : QObject(parent)
{
}

LatencyShaper::~LatencyShaper()
{
    disable();
}

std::optional<QString> LatencyShaper::enable(const QHash<quint16, int> &delayByPort,
                                             quint16 queueNumber)
{
    if (geteuid() != 0)
        return QStringLiteral("not running as root");
    _iptablesPath = findTool(QStringLiteral("iptables-legacy"));
    if (_iptablesPath.isEmpty())
        _iptablesPath = findTool(QStringLiteral("iptables"));
    if (_iptablesPath.isEmpty())
        return QStringLiteral("iptables is not installed");
    _delayByPort = delayByPort;

    _handle = nfq_open();
    if (!_handle || nfq_bind_pf(_handle, AF_INET) < 0) {
        disable();
        return QStringLiteral("the kernel offers no netfilter queue");
    }
    _queue = nfq_create_queue(_handle, queueNumber, &LatencyShaper::_onPacket, this);
    // Copying 64 bytes of each packet covers the largest IPv4 header, 60 bytes, plus the 2-byte
    // source port.
    if (!_queue || nfq_set_mode(_queue, NFQNL_COPY_PACKET, 64) < 0) {
        disable();
        return QStringLiteral("netfilter queue %1 is taken").arg(queueNumber);
    }
    // The queue is being read before the rule exists, so the first packets the rule sends find a
    // reader.
    _notifier = std::make_unique<QSocketNotifier>(nfq_fd(_handle), QSocketNotifier::Read);
    connect(_notifier.get(), &QSocketNotifier::activated, this, &LatencyShaper::_read);

    QStringList ports;
    for (auto it = delayByPort.cbegin(); it != delayByPort.cend(); ++it)
        ports.append(QString::number(it.key()));
    // -I and -D both use this list, and -D removes only a rule that matches it exactly, so it must
    // stay unchanged while the rule is installed.
    _rule = {QStringLiteral("OUTPUT"),     QStringLiteral("-o"),
             QStringLiteral("lo"),         QStringLiteral("-p"),
             QStringLiteral("tcp"),        QStringLiteral("-m"),
             QStringLiteral("multiport"),  QStringLiteral("--sports"),
             ports.join(QLatin1Char(',')), QStringLiteral("-j"),
             QStringLiteral("NFQUEUE"),    QStringLiteral("--queue-num"),
             QString::number(queueNumber), QStringLiteral("--queue-bypass")};
    if (!_iptables(QStringLiteral("-I"))) {
        disable();
        return QStringLiteral("iptables refused the queue rule");
    }
    _ruleInstalled = true;
    return std::nullopt;
}

void LatencyShaper::disable()
{
    // The flag is cleared first, so a later disable(), such as the destructor's, does not delete
    // the rule a second time.
    if (_ruleInstalled) {
        _ruleInstalled = false;
        _iptables(QStringLiteral("-D"));
    }
    _notifier.reset();
    if (_queue) {
        nfq_destroy_queue(_queue);
        _queue = nullptr;
    }
    if (_handle) {
        nfq_close(_handle);
        _handle = nullptr;
    }
}

int LatencyShaper::_onPacket(nfq_q_handle *queue, nfgenmsg *, nfq_data *packet, void *self)
{
    auto *shaper = static_cast<LatencyShaper *>(self);
    const nfqnl_msg_packet_hdr *header = nfq_get_msg_packet_hdr(packet);
    if (!header)
        return 0;
    const quint32 id = ntohl(header->packet_id);
    unsigned char *payload = nullptr;
    const int length = nfq_get_payload(packet, &payload);
    // A packet whose port cannot be read gets port 0, which is not in the map, so like any
    // unlisted port it is accepted at once.
    const int delay = shaper->_delayByPort.value(sourcePort(payload, length), 0);
    if (delay <= 0)
        return nfq_set_verdict(queue, id, NF_ACCEPT, 0, nullptr);
    // For example, a node given 34 ms has each packet accepted 34 ms after it was queued. With the
    // shaper as context the timer dies with it, and after disable() the null _queue skips the
    // verdict.
    QTimer::singleShot(delay, Qt::PreciseTimer, shaper, [shaper, id] {
        if (shaper->_queue)
            nfq_set_verdict(shaper->_queue, id, NF_ACCEPT, 0, nullptr);
    });
    return 0;
}

void LatencyShaper::_read()
{
    alignas(8) char buffer[65536];
    for (;;) {
        // MSG_DONTWAIT lets the loop take every message that is ready and return once the socket
        // is empty, instead of blocking the event loop.
        const ssize_t received = recv(nfq_fd(_handle), buffer, sizeof buffer, MSG_DONTWAIT);
        if (received <= 0)
            return;
        nfq_handle_packet(_handle, buffer, int(received));
    }
}

bool LatencyShaper::_iptables(const QString &action)
{
    QProcess process;
    // -w waits for the iptables lock instead of failing while another run holds it.
    process.start(_iptablesPath, QStringList{QStringLiteral("-w"), QStringLiteral("-t"),
                                             QStringLiteral("mangle"), action} +
                                     _rule);
    // A run that does not end within 5 seconds, crashes or exits non-zero counts as a failure.
    return process.waitForFinished(5000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}
