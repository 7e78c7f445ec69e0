#pragma once

#include "control/control_codec.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QObject>
#include <chrono>
#include <functional>

class Providers;
class QLocalSocket;

// Answers the command line over the control socket: one request per
// connection, from this user's processes only, mapped onto what the window
// does. Status reads the state holders; connect is the connect button (with
// a node code, the nodes page's pick first); disconnect is the button while
// on and drops a reconnect that waits for the system; quit asks for the
// orderly exit. Connect and disconnect reply once the
// phase has settled, or when the time a connect attempt and an engine stop
// may take has passed.
class ControlServer : public QObject {
    Q_OBJECT
public:
    explicit ControlServer(Providers *providers, QObject *parent = nullptr);
    ~ControlServer() override;

    // Listens on the control socket in folder, which is made private first.
    // False (and logged) when the folder cannot be trusted, another instance
    // of this user already answers there, or the socket cannot be made.
    bool listen(const QString &folder);

signals:
    // Sent after the reply to quit has been written.
    void quitRequested();

private:
    QCoro::Task<> _serve(QLocalSocket *socket);
    QCoro::Task<ControlReply> _answer(ControlRequest request);
    QCoro::Task<ControlReply> _connect(std::optional<QString> code);
    QCoro::Task<ControlReply> _disconnect();
    // Waits until done holds for the connection's phase or the deadline passes.
    QCoro::Task<> _waitForPhase(std::function<bool(VpnPhase)> done, QDeadlineTimer deadline);
    // The selection code for what the user typed: "AUTO" or a listed node's
    // region, in any case of letters.
    std::optional<QString> _resolve(const QString &code) const;
    ControlReply _reply(ControlResult result, std::optional<QString> message = std::nullopt) const;
    const AppText &_text() const;

    Providers *_providers;
    QLocalServer _server;
};
