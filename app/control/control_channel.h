#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

class QLocalSocket;

// Where the control socket lives and how one line crosses it.

// The private folder of the control socket: "velquin" in the user's runtime
// folder ($XDG_RUNTIME_DIR on Linux). Empty when the system offers none.
QString controlFolder();
QString controlSocketPath(const QString &folder);

// The first line the peer sends, without its newline; cap bytes when no
// newline came within them (a line that long is never valid). Nothing when
// the peer closed or the limit passed first. Reads past the newline are
// dropped: each side sends one line per connection.
QCoro::Task<std::optional<QByteArray>> readControlLine(QLocalSocket *socket, qsizetype cap,
                                                       std::chrono::milliseconds limit);

// Waits until the peer closes the connection; false when the limit passed first.
QCoro::Task<bool> waitForClose(QLocalSocket *socket, std::chrono::milliseconds limit);
