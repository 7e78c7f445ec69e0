/*
 * Listens on a local socket in a private folder and answers one request per connection. _serve
 * checks the peer's user, reads one bounded line within requestLimit, parses it, and gets the
 * reply from _answer. It writes the reply and closes the socket, or for quit leaves it open and
 * emits quitRequested. _connect and _disconnect drive the connection controller and wait through
 * _waitForPhase until the phase settles or the deadline passes. _reply snapshots the providers'
 * state into each reply. After every co_await, QPointer guards check whether the server or socket
 * was deleted meanwhile.
 */
#include "control/control_server.h"

#include "bridge/log.h"
#include "control/control_channel.h"
#include "models/node_selection.h"
#include "platform/local_peer.h"
#include "platform/private_folder.h"
#include "state/app_providers.h"
#include "state/app_text_holder.h"
#include "state/auth_provider.h"
#include "state/connection_provider.h"
#include "state/connection_state.h"
#include "state/effective_node_holder.h"
#include "state/nodes_provider.h"
#include "state/selected_node_controller.h"
#include "state/smart_select_holder.h"
#include "util/deadline.h"

#include <QCoroSignal>
#include <QLocalSocket>
#include <QPointer>

using namespace std::chrono;

namespace {

// The log tag for every line this server logs.
const QString tag = QStringLiteral("Control");

// How long a client may take to send its request.
constexpr milliseconds requestLimit{2000};

// Finishes the log phrase "folder X …" for each kind of distrust.
QString trustText(FolderTrust trust)
{
    switch (trust) {
    case FolderTrust::trusted:
        return QStringLiteral("trusted");
    case FolderTrust::missing:
        return QStringLiteral("cannot be made");
    case FolderTrust::notAFolder:
        return QStringLiteral("is not a folder");
    case FolderTrust::wrongOwner:
        return QStringLiteral("belongs to another user");
    case FolderTrust::wrongMode:
        return QStringLiteral("is open to other users");
    }
    return {};
}

// Whether a process already answers on the socket at path.
bool answered(const QString &path)
{
    // Blocks the caller for up to 500 ms. A socket file left with no process behind it does not
    // connect, so listen goes on to remove it.
    QLocalSocket probe;
    probe.connectToServer(path);
    return probe.waitForConnected(500);
}

} // namespace

// One newConnection signal may stand for several clients, so the queue is drained. Each client
// gets its own _serve coroutine, which runs on its own once started.
ControlServer::ControlServer(Providers *providers, QObject *parent)
    : QObject(parent)
    , _providers(providers)
{
    connect(&_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = _server.nextPendingConnection())
            _serve(socket);
    });
}

ControlServer::~ControlServer() = default;

// The order matters: trust the folder, probe for a live instance, remove a stale socket, then
// listen. An empty folder turns control off.
bool ControlServer::listen(const QString &folder)
{
    if (folder.isEmpty()) {
        logLine(tag, QStringLiteral("no runtime folder; command line control is off"));
        return false;
    }
    const FolderTrust trust = makePrivateFolder(folder);
    if (trust != FolderTrust::trusted) {
        logLine(tag, QStringLiteral("folder %1 %2; command line control is off")
                         .arg(folder, trustText(trust)));
        return false;
    }
    const QString path = controlSocketPath(folder);
    // Listening would replace the socket of a live instance without a word.
    if (answered(path)) {
        logLine(tag, QStringLiteral("another instance answers on %1; command line control is off")
                         .arg(path));
        return false;
    }
    // What an instance that did not end cleanly left behind.
    QLocalServer::removeServer(path);
    // Limits the socket file to this user, on top of the private folder.
    _server.setSocketOptions(QLocalServer::UserAccessOption);
    _server.listen(path);
    if (!_server.isListening()) {
        logLine(tag, QStringLiteral("cannot listen on %1: %2; command line control is off")
                         .arg(path, _server.errorString()));
        return false;
    }
    logLine(tag, QStringLiteral("listening on %1").arg(path));
    return true;
}

QCoro::Task<> ControlServer::_serve(QLocalSocket *socket)
{
    // Both the server and the socket can be deleted while this coroutine waits, so each is checked
    // after every co_await.
    QPointer<ControlServer> self(this);
    QPointer<QLocalSocket> alive(socket);
    // The folder keeps others out; the peer's user is checked all the same.
    if (!isOwnUser(socket->socketDescriptor())) {
        logLine(tag, QStringLiteral("refused a client of another user"));
        socket->abort();
        socket->deleteLater();
        co_return;
    }
    // Bounded by maxRequestLine and requestLimit. No line means no usable request, and the client
    // is cut off without a reply.
    const auto line = co_await readControlLine(socket, maxRequestLine, requestLimit);
    if (!self || !alive)
        co_return;
    if (!line) {
        socket->abort();
        socket->deleteLater();
        co_return;
    }
    const auto request = parseRequest(*line);
    // The request is logged re-encoded from its parsed form, never as the raw bytes received.
    logLine(
        tag,
        request
            ? QStringLiteral("request %1").arg(QString::fromUtf8(encodeRequest(*request)).trimmed())
            : QStringLiteral("request not understood"));
    // No co_await inside a conditional expression: GCC 12 destroys its
    // temporaries twice.
    ControlReply reply = _reply(ControlResult::badRequest);
    if (request)
        reply = co_await _answer(*request);
    if (!self || !alive)
        co_return;
    socket->write(encodeReply(reply));
    socket->flush();
    // The socket is neither closed nor deleted here, so the client sees it end only with the
    // process.
    if (request && request->command == ControlCommand::quit) {
        // The connection stays open until the process ends, which tells the
        // client that the exit is done.
        emit quitRequested();
        co_return;
    }
    // Closed after the flush, then freed later through the event loop.
    socket->disconnectFromServer();
    socket->deleteLater();
}

// Status and quit only take a snapshot. The quit itself follows in _serve, after the reply has
// been written.
QCoro::Task<ControlReply> ControlServer::_answer(ControlRequest request)
{
    switch (request.command) {
    case ControlCommand::status:
    case ControlCommand::quit:
        co_return _reply(ControlResult::ok);
    case ControlCommand::connect:
        co_return co_await _connect(request.node);
    case ControlCommand::disconnect:
        co_return co_await _disconnect();
    }
    co_return _reply(ControlResult::badRequest);
}

// Refuses first when nobody is signed in. The deadline covers stopping a running engine plus one
// connect attempt. idle is read before any node change, and it decides whether the connect button
// is pressed.
QCoro::Task<ControlReply> ControlServer::_connect(std::optional<QString> code)
{
    QPointer<ControlServer> self(this);
    if (!_providers->authProvider()->state().isLoggedIn())
        co_return _reply(ControlResult::signedOut);
    const Timing &timing = _providers->platform().timing;
    const QDeadlineTimer deadline(timing.engineStopAtExit + timing.connectAttempt);
    ConnectionController *connection = _providers->connectionProvider();
    const bool idle = connection->state().phase == VpnPhase::off;
    if (code) {
        const auto selection = _resolve(*code);
        // A code that matches nothing is blamed on the list while it is not yet loaded, and on the
        // code once it is.
        if (!selection) {
            if (_providers->nodesProvider()->state().kind() != AsyncValue<QList<Node>>::Kind::data)
                co_return _reply(
                    ControlResult::failed,
                    _text().pick(
                        QStringLiteral("节点列表尚未载入，请稍后再试"),
                        QStringLiteral("The node list has not loaded yet; try again shortly")));
            co_return _reply(ControlResult::unknownNode);
        }
        SelectedNodeController *selected = _providers->selectedNodeCodeProvider();
        EffectiveNodeHolder *effective = _providers->effectiveNodeProvider();
        // Read before select, so the node change is awaited only when the effective node really
        // changes while a connection is running or starting.
        const QString inUse = effective->state().id;
        selected->select(*selection);
        // Picking the node already in use (say, the one smart select chose)
        // leaves the connection as it is.
        if (!idle && effective->state().id != inUse)
            co_await withDeadline(connection->onNodeChanged(),
                                  milliseconds(deadline.remainingTime()));
        if (!self)
            co_return {};
    }
    // Without a code and already connecting or on, nothing is pressed, and the reply follows the
    // phase as it settles.
    if (idle)
        connection->toggle();
    // Waits until the attempt ends either way, or until the deadline passes.
    co_await _waitForPhase([](VpnPhase phase) { return phase != VpnPhase::connecting; }, deadline);
    if (!self)
        co_return {};
    const ConnectionState &state = connection->state();
    if (state.phase == VpnPhase::on)
        co_return _reply(ControlResult::ok);
    if (state.phase == VpnPhase::connecting)
        co_return _reply(ControlResult::failed,
                         _text().pick(QStringLiteral("连接未在时限内完成"),
                                      QStringLiteral("The connection did not finish in time")));
    // Off with a message from the connection: the reply carries that message in the reply's
    // language through _reply.
    if (state.message)
        co_return _reply(ControlResult::failed);
    if (_providers->deviceLimitProvider()->state())
        co_return _reply(
            ControlResult::failed,
            _text().pick(QStringLiteral("已达到设备数量上限，请在岚蜥窗口中处理"),
                         QStringLiteral("Device limit reached; see the Velquin window")));
    co_return _reply(ControlResult::failed,
                     _text().pick(QStringLiteral("连接未完成"),
                                  QStringLiteral("The connection did not complete")));
}

// Uses the same deadline as a connect. stayOff also cancels an attempt under way, so the wait ends
// when the phase is off or the time is up.
QCoro::Task<ControlReply> ControlServer::_disconnect()
{
    QPointer<ControlServer> self(this);
    const Timing &timing = _providers->platform().timing;
    const QDeadlineTimer deadline(timing.connectAttempt + timing.engineStopAtExit);
    ConnectionController *connection = _providers->connectionProvider();
    // An attempt under way is cancelled, as its cancel action in the window does.
    connection->stayOff();
    co_await _waitForPhase([](VpnPhase phase) { return phase == VpnPhase::off; }, deadline);
    if (!self)
        co_return {};
    if (connection->state().phase != VpnPhase::off)
        co_return _reply(ControlResult::failed,
                         _text().pick(QStringLiteral("断开未在时限内完成"),
                                      QStringLiteral("The disconnect did not finish in time")));
    co_return _reply(ControlResult::ok);
}

QCoro::Task<> ControlServer::_waitForPhase(std::function<bool(VpnPhase)> done,
                                           QDeadlineTimer deadline)
{
    QPointer<ControlServer> self(this);
    ConnectionController *connection = _providers->connectionProvider();
    // The phase is checked again after every change signal or timeout. The loop ends once done
    // holds, the deadline expires or the server is gone.
    while (self && !done(connection->state().phase) && !deadline.hasExpired())
        co_await qCoro(connection, &ConnectionController::changed,
                       milliseconds(deadline.remainingTime()));
}

// Returns the canonical spelling: smart select's code, or the listed region, so "jp" selects "JP"
// when that region is listed. The first match in list order wins.
std::optional<QString> ControlServer::_resolve(const QString &code) const
{
    if (code.compare(smartSelectCode, Qt::CaseInsensitive) == 0)
        return smartSelectCode;
    const QList<Node> nodes = _providers->nodesProvider()->nodes();
    for (const Node &node : nodes) {
        if (node.region.compare(code, Qt::CaseInsensitive) == 0)
            return node.region;
    }
    return std::nullopt;
}

ControlReply ControlServer::_reply(ControlResult result, std::optional<QString> message) const
{
    // Every field is read at the moment of replying, so each reply shows the state as it stands
    // after its command.
    const ConnectionState &state = _providers->connectionProvider()->state();
    // The node of the tunnel while there is one, as the window shows it.
    const Node node = shownNode(_providers->connectionProvider()->nodeInUse(),
                                _providers->effectiveNodeProvider()->state(),
                                _providers->nodesProvider()->nodes());
    ControlReply reply;
    reply.result = result;
    reply.lang = _text().lang();
    reply.signedIn = _providers->authProvider()->state().isLoggedIn();
    reply.phase = state.phase;
    // An empty id means no node to show, and the reply then leaves its node unset. A node is sent
    // with its region as its code.
    if (!node.id.isEmpty())
        reply.node = ControlNode{node.region, node.nameZh, node.nameEn};
    reply.smartSelect = _providers->isSmartSelectProvider()->state();
    // elapsed stays at zero unless the tunnel is on.
    if (state.phase == VpnPhase::on)
        reply.elapsed = duration_cast<seconds>(state.elapsed);
    if (node.hasLatency())
        reply.latencyMs = node.pingMs;
    // An explicit message wins. Otherwise the connection's own message, in the reply's language,
    // is used if there is one.
    reply.message = message ? message : state.messageIn(reply.lang);
    return reply;
}

// The text holder's current texts, whose language every reply reports.
const AppText &ControlServer::_text() const
{
    return _providers->appTextProvider()->state();
}
