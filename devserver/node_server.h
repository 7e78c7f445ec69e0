#pragma once

#include <QDeadlineTimer>
#include <QObject>

// One node's front door on 127.0.0.1: what the catalogue starts, stops and
// lists. A node keeps its port across a stop and start.
class NodeServer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Serves on the wanted port, or on any free one when that is taken; a
    // restart reuses the port of the previous run. False when it cannot.
    virtual bool start(quint16 wantedPort) = 0;
    // Ends the server and every connection it carries.
    virtual void stop() = 0;
    // Blocks until the started server takes connections; false when it
    // ended or the deadline passed first. For start-up and the admin
    // surface only, which answer once the node serves.
    virtual bool waitUntilServing(QDeadlineTimer deadline) = 0;

    virtual bool running() const = 0;
    virtual quint16 port() const = 0;
    // Connections open on the node's port now.
    virtual int connectionCount() const = 0;
    // "engine" or "echo", for the admin surface.
    virtual QString kind() const = 0;
};
