/*
 * Checks that connectWithin resolves as soon as a TCP connect succeeds or is refused, with its
 * result matching the socket's final state. It also checks that a peer that gives no answer ends
 * the wait at the given limit, with the socket left unconnected.
 */
#include "await_task.h"
#include "platform/tcp_connect.h"
#include "silent_listener.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString loopback = QStringLiteral("127.0.0.1");

} // namespace

class TestTcpConnect : public QObject {
    Q_OBJECT
private slots:
    void endsOnConnectOrRefusal_data();
    void endsOnConnectOrRefusal();
    void silentPeerEndsAtTheLimit();
};

void TestTcpConnect::endsOnConnectOrRefusal_data()
{
    QTest::addColumn<bool>("listening");
    QTest::newRow("listener") << true;
    QTest::newRow("closed port") << false;
}

void TestTcpConnect::endsOnConnectOrRefusal()
{
    QFETCH(bool, listening);
    QTcpServer server;
    // Port 0 lets the system pick a free port; closing the server in the refusal row leaves that
    // port refusing connections.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    if (!listening)
        server.close();
    QTcpSocket socket;
    // A limit no test would wait out: the answer must end the wait.
    QCOMPARE(awaitTask(connectWithin(&socket, loopback, port, 1h)), listening);
    // The socket is left connected only when the result is true.
    QCOMPARE(socket.state() == QAbstractSocket::ConnectedState, listening);
}

void TestTcpConnect::silentPeerEndsAtTheLimit()
{
    SilentListener listener;
    QVERIFY(listener.port != 0);
    QTcpSocket socket;
    // A short 50 ms limit keeps the silent case quick. A false result and an unconnected socket
    // show the attempt was abandoned at the limit.
    QVERIFY(!awaitTask(connectWithin(&socket, loopback, listener.port, 50ms)));
    QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
}

QTEST_GUILESS_MAIN(TestTcpConnect)
#include "tst_tcp_connect.moc"
