#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>

class QTcpSocket;

// Connects socket to host:port (name resolution included) and ends on the
// first of: connected (true), refused or failed (false), or limit passed
// (false, the attempt aborted). QCoro's own connectToHost with a time limit
// waits out the whole limit on a refused connection. The socket must outlive
// the wait; nothing is sent or read.
QCoro::Task<bool> connectWithin(QTcpSocket *socket, QString host, quint16 port,
                                std::chrono::milliseconds limit);
