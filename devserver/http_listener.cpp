/*
 * Sets the long listen backlog once and gives every handed-on socket its ConnectionGuard.
 */
#include "http_listener.h"

#include "connection_guard.h"

HttpListener::HttpListener(QObject *parent)
    : SteadyTcpServer(parent)
{
    setListenBacklogSize(backlog);
}

void HttpListener::prepare(QTcpSocket *socket)
{
    new ConnectionGuard(socket);
}
