#include "tcp_connections.h"

#include <QFile>
#include <QList>

namespace {

constexpr qint64 maxTableBytes = 8 * 1024 * 1024;
const QByteArray established("01");

} // namespace

int establishedOn(quint16 port)
{
    QFile file(QStringLiteral("/proc/net/tcp"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // At most 8 MiB is read, and lines beyond that are not counted.
    const QByteArray table = file.read(maxTableBytes);
    // Addresses are in hex, the IPv4 address in the host's (little-endian) byte order.
    const QByteArray local =
        "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    int count = 0;
    for (const QByteArray &line : table.split('\n')) {
        // simplified() collapses runs of spaces, so field 1 is the local address and field 3 the
        // state; the header line and short lines fail these tests.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields.at(1) == local && fields.at(3) == established)
            ++count;
    }
    return count;
}
