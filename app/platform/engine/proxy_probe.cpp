/*
 * Connects to the loopback proxy port and writes an absolute-form GET, with the full URL in the
 * request line, then reads until twelve bytes of the answer are in. It stops the clock at that
 * point and aborts the socket. One clock covers both the connect and the read, so the read waits
 * only for whatever the connect left of limit.
 */
#include "platform/engine/proxy_probe.h"

#include "platform/tcp_connect.h"

#include <QCoroAbstractSocket>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <cctype>

namespace {

constexpr qsizetype statusLineBytes = 64;

bool successLine(const QByteArray &head)
{
    // "HTTP/1.1 204 No Content"
    if (!head.startsWith("HTTP/1.") || head.size() < 12)
        return false;
    // Checks offsets 8 to 11: "HTTP/1.1 204" passes and "HTTP/1.1 302" does not.
    return head.at(8) == ' ' && head.at(9) == '2' && std::isdigit(uchar(head.at(10))) &&
           std::isdigit(uchar(head.at(11)));
}

} // namespace

QCoro::Task<std::optional<qint64>> probeThroughProxy(quint16 proxyPort, QUrl url,
                                                     std::chrono::milliseconds limit)
{
    QElapsedTimer clock;
    clock.start();
    QTcpSocket socket;
    if (!co_await connectWithin(&socket, QStringLiteral("127.0.0.1"), proxyPort, limit))
        co_return std::nullopt;
    const QByteArray request = "GET " + url.toEncoded() + " HTTP/1.1\r\nHost: " +
                               url.authority(QUrl::FullyEncoded).toLatin1() +
                               "\r\nConnection: close\r\nUser-Agent: velquin-probe\r\n\r\n";
    socket.write(request);
    QByteArray head;
    while (head.size() < 12) {
        const auto left = limit - std::chrono::milliseconds(clock.elapsed());
        if (left <= std::chrono::milliseconds::zero())
            co_return std::nullopt;
        // Waits only when nothing is buffered; a wait that ends without data, whether by timeout
        // or by the peer closing, yields nothing.
        if (socket.bytesAvailable() == 0 &&
            !co_await qCoro(socket).waitForReadyRead(int(left.count())))
            co_return std::nullopt;
        head += socket.read(statusLineBytes - head.size());
    }
    // Rounds microseconds up to whole milliseconds: 1200 µs gives 2 and 300 µs gives 1.
    const qint64 elapsed = std::max<qint64>(1, (clock.nsecsElapsed() / 1000 + 999) / 1000);
    socket.abort();
    if (!successLine(head))
        co_return std::nullopt;
    co_return elapsed;
}
