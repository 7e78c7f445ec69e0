#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The world of the leak tests, built in network namespaces of its own with
// names no other run uses: "client" (the service and its engine run there,
// as on a user's machine), "router", "node" (two nodes of the engine's
// protocol, A on 198.51.100.2 and B on 198.51.100.3) and "site" (web, UDP
// echo and DNS on 203.0.113.2 and 2001:db8:3::2; the app's backend, HTTP
// answering the asker's address, on 203.0.113.3 port 443). Veth pairs join each to
// the router; addresses are from the documentation ranges and no namespace
// has a route out of the world. The router counts what it forwards (the
// judge). The client resolves names with the site's DNS server, through its
// own /etc/netns file, never the machine's.
//
// Everything goes when the world is destroyed, also after a failed check:
// every process in its namespaces is killed and the namespaces and the
// resolver file are removed.
class LeakWorld {
public:
    struct Result {
        int code = -1;
        QString out;
    };
    enum class Node { a, b };

    LeakWorld();
    ~LeakWorld();
    LeakWorld(const LeakWorld &) = delete;
    LeakWorld &operator=(const LeakWorld &) = delete;

    // Why the world cannot be built on this machine, or empty.
    static QString unavailable();
    // Why root cannot make a namespace with transparent proxy rules here, or empty.
    static QString namespacesRefused();
    // False when a step failed (said on standard error).
    bool build();

    QString client() const { return _prefix + QStringLiteral("-client"); }

    // A command inside a namespace of the world.
    Result run(const QString &space, const QStringList &command, int limitMs = 15000) const;
    // The world's tool, as a program on the client would ask (see leak_world_tool.py).
    Result fromClient(const QStringList &arguments) const;
    // Packets the router forwarded: "client_site" (the site, not its
    // backend), "client_backend", "client_node_a", "client_node_b",
    // "client_other", "node_site".
    qint64 counter(const QString &name) const;

    bool startNode(Node node);
    void killNode(Node node);
    static QString nodeAddress(Node node);
    // The configuration the backend would hand out for node; with
    // siteDirect, smart routing sends the site's range direct.
    static QString configFor(Node node, bool siteDirect = false);
    static QString backendAddress() { return QStringLiteral("203.0.113.3"); }
    static quint16 backendPort() { return 443; }

    // The service in the client namespace, its socket in a folder of the run.
    bool startService();
    void killService();
    QString socketPath() const;
    QString stateDir() const;
    qint64 servicePid() const;
    // The engine the service runs, or 0.
    qint64 enginePid() const;
    // What the service printed so far (its log).
    QString serviceLog() const;
    // The client's firewall and routing rules as text, for comparing.
    QString clientRules() const;

private:
    bool _step(const QString &space, const QStringList &command) const;
    std::unique_ptr<QProcess>
    _spawn(const QString &space, const QStringList &command,
           QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel);

    QString _prefix;
    QString _folder;
    std::unique_ptr<QProcess> _site;
    std::unique_ptr<QProcess> _backend;
    std::unique_ptr<QProcess> _nodes[2];
    std::unique_ptr<QProcess> _service;
    QString _serviceLog;
};
