#include "firewall_script.h"

#include <QStringList>

namespace FirewallScript {

namespace {

QString hex(quint32 value)
{
    return QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0'));
}

QString addressSets(const QString &name, const QList<QHostAddress> &addresses)
{
    QStringList v4;
    QStringList v6;
    for (const QHostAddress &address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            v4.append(address.toString());
        else if (address.protocol() == QAbstractSocket::IPv6Protocol)
            v6.append(address.toString());
    }
    const auto set = [](const QString &name, const QString &type, const QStringList &elements) {
        QString text = QStringLiteral("  set %1 { type %2;").arg(name, type);
        if (!elements.isEmpty())
            text += QStringLiteral(" elements = { %1 };").arg(elements.join(QStringLiteral(", ")));
        return text + QStringLiteral(" }\n");
    };
    return set(name + QLatin1Char('4'), QStringLiteral("ipv4_addr"), v4) +
           set(name + QLatin1Char('6'), QStringLiteral("ipv6_addr"), v6);
}

QString nodeSets(const QList<QHostAddress> &nodes)
{
    return addressSets(QStringLiteral("nodes"), nodes);
}

// The last chain before a packet leaves: what may go out at all.
//
// Routes the user chose to go direct (smart routing) are honoured only while
// the tunnel is on: then the engine's own traffic may go anywhere, the way
// its routing says. Held (connecting, after a drop or the engine's death,
// between two starts) only the engine's traffic to the nodes passes, and
// the engine is not running then anyway, so nothing direct leaves.
QString guardChain(const FirewallSettings &settings, bool engineAnywhere,
                   const HoldAllowance &allowance = {})
{
    const QString mark = hex(settings.engineMark);
    QString text = QStringLiteral("  chain guard {\n"
                                  "    type filter hook output priority 0; policy drop;\n"
                                  "    oif \"lo\" accept\n"
                                  "    ip daddr 127.0.0.0/8 accept\n"
                                  "    ip6 daddr ::1 accept\n"
                                  "    icmpv6 type { nd-router-solicit, nd-neighbor-solicit, "
                                  "nd-neighbor-advert } accept\n"
                                  "    udp sport 68 udp dport 67 accept\n"
                                  "    udp sport 546 udp dport 547 accept\n");
    if (engineAnywhere) {
        text += QStringLiteral("    meta mark %1 accept\n").arg(hex(settings.captureMark));
        text += QStringLiteral("    meta mark %1 accept\n").arg(mark);
    } else {
        text += QStringLiteral("    meta mark %1 ip daddr @nodes4 accept\n").arg(mark);
        text += QStringLiteral("    meta mark %1 ip6 daddr @nodes6 accept\n").arg(mark);
        // Any process, so the app can fetch the next configuration.
        const QString port = QString::number(allowance.port);
        text += QStringLiteral("    ip daddr @allow4 tcp dport %1 accept\n").arg(port);
        text += QStringLiteral("    ip6 daddr @allow6 tcp dport %1 accept\n").arg(port);
    }
    return text + QStringLiteral("  }\n");
}

QByteArray script(const FirewallSettings &settings, const QString &body)
{
    const QString table = QStringLiteral("table inet %1").arg(settings.table);
    QString text = table + QStringLiteral(" {}\ndelete ") + table + QStringLiteral("\n");
    if (!body.isEmpty())
        text += table + QStringLiteral(" {\n") + body + QStringLiteral("}\n");
    return text.toUtf8();
}

} // namespace

QByteArray hold(const FirewallSettings &settings, const QList<QHostAddress> &nodes,
                const HoldAllowance &allowance)
{
    return script(settings, nodeSets(nodes) +
                                addressSets(QStringLiteral("allow"), allowance.addresses) +
                                guardChain(settings, false, allowance));
}

QByteArray capture(const FirewallSettings &settings, const QList<QHostAddress> &nodes,
                   const CaptureTarget &target)
{
    const QString engine = hex(settings.engineMark);
    const QString captured = hex(settings.captureMark);
    const QString port = QString::number(target.port);
    // Traffic that stays on this machine, or is no single flow, is left alone.
    const QString skip = QStringLiteral("    meta mark %1 return\n"
                                        "    fib daddr type { local, broadcast, multicast } "
                                        "return\n"
                                        "    ip daddr 127.0.0.0/8 return\n"
                                        "    ip6 daddr ::1 return\n")
                             .arg(engine);
    QString body = nodeSets(nodes);
    // TCP over IPv4 by redirection: the engine reads where it was going.
    body +=
        QStringLiteral("  chain capture_nat {\n"
                       "    type nat hook output priority -100; policy accept;\n") +
        skip +
        QStringLiteral("    meta nfproto ipv4 meta l4proto tcp redirect to :%1\n  }\n").arg(port);
    // The rest by TPROXY: marked here, routed back in through loopback by
    // the service's routing table, and handed to the engine on the way in.
    body +=
        QStringLiteral("  chain capture_route {\n"
                       "    type route hook output priority -150; policy accept;\n") +
        skip +
        QStringLiteral("    meta nfproto ipv4 meta l4proto udp meta mark set %1\n").arg(captured);
    if (target.ipv6)
        body += QStringLiteral("    meta nfproto ipv6 meta l4proto { tcp, udp } meta mark set %1\n")
                    .arg(captured);
    body += QStringLiteral("  }\n");
    body += QStringLiteral("  chain capture_in {\n"
                           "    type filter hook prerouting priority -150; policy accept;\n"
                           "    iif != \"lo\" return\n"
                           "    meta mark != %1 return\n"
                           "    meta l4proto udp ip daddr != 127.0.0.0/8 tproxy ip to 127.0.0.1:%2 "
                           "accept\n")
                .arg(captured, port);
    if (target.ipv6)
        body +=
            QStringLiteral("    meta l4proto tcp ip6 daddr != ::1 tproxy ip6 to [::1]:%1 accept\n"
                           "    meta l4proto udp ip6 daddr != ::1 tproxy ip6 to [::1]:%1 "
                           "accept\n")
                .arg(port);
    body += QStringLiteral("  }\n");
    return script(settings, body + guardChain(settings, true));
}

QByteArray release(const FirewallSettings &settings)
{
    return script(settings, {});
}

} // namespace FirewallScript
