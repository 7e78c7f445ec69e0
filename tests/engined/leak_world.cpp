/*
 * Builds and tears down an isolated network of Linux network namespaces for the leak tests,
 * driving the ip, nft, sysctl, ss and v2ray tools through QProcess. unavailable and
 * namespacesRefused are meant to be asked first; build then makes four namespaces, joins each leaf
 * to the router with a veth pair, loads a counting nftables table in the router and starts the
 * site tool, the backend and both nodes. Short commands go through run or _step, which wrap them
 * in "ip netns exec <prefix>-<space>"; long-lived processes come from _spawn, tied to this
 * process's death. The destructor kills the held processes and every pid left in each namespace,
 * then deletes the namespaces, the resolver folder and the run folder.
 */
#include "leak_world.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// One id shared by the nodes' inbound settings in startNode and the client configuration from
// configFor, so a client built from configFor is one the nodes accept.
const QString userId = QStringLiteral("7d3c5a10-2f4b-4e8a-9c61-5b0e2d9f4a33");
// The port both nodes listen on; startNode waits until it shows in ss output, and configFor points
// clients at it.
constexpr int nodePort = 8443;

// Short names of the namespaces; each real name is _prefix, a dash, then one of these, and the
// destructor walks all four.
const QStringList spaces{QStringLiteral("client"), QStringLiteral("router"), QStringLiteral("node"),
                         QStringLiteral("site")};

QString binDir()
{
    // Empty when the variable is unset, so unavailable then looks for "/velquin-engined" and
    // reports the engine as not built.
    return qEnvironmentVariable("VELQUIN_BIN_DIR");
}

QString toolPath()
{
    // A path fixed at build time; the tool is always run through python3, for the site's "serve",
    // the "backend" and every fromClient call.
    return QStringLiteral(VELQUIN_LEAK_TOOL);
}

} // namespace

// The prefix mixes the pid with a random draw below 100000, e.g. pid 4242 and draw 17 give
// "vq4242-17", so namespaces become "vq4242-17-client" and so on; nothing is created until build.
LeakWorld::LeakWorld()
    : _prefix(QStringLiteral("vq%1-%2")
                  .arg(::getpid())
                  .arg(QRandomGenerator::global()->bounded(100000)))
    , _folder(QDir::temp().filePath(_prefix))
{
}

LeakWorld::~LeakWorld()
{
    // Held processes go first, each given up to three seconds, before their namespaces are
    // deleted; null pointers, from a step never reached or from killNode, are skipped.
    for (auto *process : {&_service, &_nodes[0], &_nodes[1], &_site, &_backend})
        if (*process) {
            (*process)->kill();
            (*process)->waitForFinished(3000);
        }
    // Runs for all four names even when build stopped early; ip failing on a namespace that was
    // never made is ignored.
    for (const QString &space : spaces) {
        const QString name = _prefix + QLatin1Char('-') + space;
        // Whatever else runs there (the service's engine) goes too.
        QProcess pids;
        // "ip netns pids" prints one pid per line; blank or non-numeric lines convert to 0 and are
        // skipped.
        pids.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("pids"), name});
        pids.waitForFinished(5000);
        for (const QByteArray &pid : pids.readAllStandardOutput().split('\n'))
            if (pid.toInt() > 0)
                ::kill(pid.toInt(), SIGKILL);
        // Deleted only after its processes are killed.
        QProcess::execute(QStringLiteral("ip"),
                          {QStringLiteral("netns"), QStringLiteral("delete"), name});
    }
    // The folder whose resolv.conf "ip netns exec" puts over /etc for the client namespace.
    QDir(QStringLiteral("/etc/netns/") + client()).removeRecursively();
    // Holds judge.nft, the service socket and its state directory.
    QDir(_folder).removeRecursively();
}

// Checks in order root, the four programs, the engine binary, then the namespace probe, and
// returns the first reason found; empty means the world can be built.
QString LeakWorld::unavailable()
{
    if (::geteuid() != 0)
        return QStringLiteral("the leak tests build network namespaces, which needs root");
    // Each program is searched in PATH and then in /usr/sbin and /usr/bin, since root's tools
    // often live in sbin and PATH may lack it.
    for (const QString &program : {QStringLiteral("ip"), QStringLiteral("nft"),
                                   QStringLiteral("v2ray"), QStringLiteral("python3")})
        if (QStandardPaths::findExecutable(program).isEmpty() &&
            QStandardPaths::findExecutable(
                program, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")})
                .isEmpty())
            return program + QStringLiteral(" is not installed");
    if (!QFile::exists(binDir() + QStringLiteral("/velquin-engined")))
        return QStringLiteral("velquin-engined is not built (VELQUIN_BIN_DIR)");
    // Reached only once ip and nft are known to exist, as the probe needs both.
    return namespacesRefused();
}

// Makes a throwaway namespace named after the pid, loads a transparent proxy rule in it and
// deletes it again; empty when both the namespace and the rule were accepted.
QString LeakWorld::namespacesRefused()
{
    // A root that may not make namespaces (a container without the right), or
    // a kernel without transparent proxying, cannot host the world at all.
    const QString name = QStringLiteral("vqprobe%1").arg(::getpid());
    // Runs ip with arguments and feeds input on standard input; returns empty on a normal exit
    // with code 0 within ten seconds, otherwise the merged, trimmed output as the reason.
    const auto step = [](const QStringList &arguments, const QByteArray &input = {}) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("ip"), arguments);
        process.write(input);
        // Closing the write channel gives end of file, which "nft -f -" needs to stop reading.
        process.closeWriteChannel();
        const bool done = process.waitForFinished(10000) &&
                          process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        return done ? QString() : QString::fromUtf8(process.readAll()).trimmed();
    };
    // If this fails there is no namespace to remove.
    QString why = step({QStringLiteral("netns"), QStringLiteral("add"), name});
    if (!why.isEmpty())
        return QStringLiteral("this machine does not let root make a network namespace: ") + why;
    // nft reads the table from standard input inside the probe namespace; a refusal means this
    // kernel or nft cannot take a tproxy rule.
    why = step({QStringLiteral("netns"), QStringLiteral("exec"), name, QStringLiteral("nft"),
                QStringLiteral("-f"), QStringLiteral("-")},
               "table inet velquin_probe {\n chain pre {\n"
               "  type filter hook prerouting priority mangle;\n"
               "  meta l4proto tcp tproxy ip to 127.0.0.1:9\n }\n}\n");
    // Deleted whatever the rule's outcome, so the probe namespace never outlives a failed rule;
    // its own result is ignored.
    step({QStringLiteral("netns"), QStringLiteral("delete"), name});
    if (!why.isEmpty())
        return QStringLiteral("this kernel takes no transparent proxy rule: ") + why;
    return {};
}

// run with the default limit; a failure is logged with the space, the command, the code and the
// output, so a broken build says which step broke.
bool LeakWorld::_step(const QString &space, const QStringList &command) const
{
    const Result result = run(space, command);
    if (result.code != 0)
        qWarning().noquote() << "leak world:" << space << command.join(QLatin1Char(' ')) << "->"
                             << result.code << result.out;
    return result.code == 0;
}

// An empty space runs the command on the machine itself, its first element being the program;
// otherwise the whole command goes after "ip netns exec <prefix>-<space>". Standard output and
// error come back merged in out.
LeakWorld::Result LeakWorld::run(const QString &space, const QStringList &command,
                                 int limitMs) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments = command;
    // command must hold at least the program.
    QString program = command.first();
    if (!space.isEmpty()) {
        program = QStringLiteral("ip");
        arguments = QStringList{QStringLiteral("netns"), QStringLiteral("exec"),
                                _prefix + QLatin1Char('-') + space} +
                    command;
    } else {
        // On the machine itself the program is not also an argument.
        arguments.removeFirst();
    }
    process.start(program, arguments);
    // On a false return the process is killed and given three seconds, and the result is code -1
    // with "did not finish".
    if (!process.waitForFinished(limitMs)) {
        process.kill();
        process.waitForFinished(3000);
        return {-1, QStringLiteral("did not finish")};
    }
    // A crash maps to -1 like a timeout, so a code of 0 always means a normal, successful exit.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll()).trimmed()};
}

// Always runs inside a namespace of the world; the process is returned while still starting, and
// callers wait for readiness themselves.
std::unique_ptr<QProcess> LeakWorld::_spawn(const QString &space, const QStringList &command,
                                            QProcess::ProcessChannelMode channels)
{
    auto process = std::make_unique<QProcess>();
    // Killed by the kernel with the test, whatever the way it ends.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process->setProcessChannelMode(channels);
    process->start(QStringLiteral("ip"),
                   QStringList{QStringLiteral("netns"), QStringLiteral("exec"),
                               _prefix + QLatin1Char('-') + space} +
                       command);
    return process;
}

// Order matters: folders and resolver, namespaces, veth links and addresses, router forwarding and
// judge table, then site, backend and nodes, each needing the ones before. The first failure
// returns false and leaves the partial world for the destructor.
bool LeakWorld::build()
{
    if (!QDir().mkpath(_folder) || !QDir().mkpath(QStringLiteral("/etc/netns/") + client()))
        return false;
    QFile resolver(QStringLiteral("/etc/netns/") + client() + QStringLiteral("/resolv.conf"));
    // One try with a one-second timeout makes a lookup the site cannot answer fail fast instead of
    // stalling a test.
    if (!resolver.open(QIODevice::WriteOnly) ||
        resolver.write("nameserver 203.0.113.2\noptions timeout:1 attempts:1\n") < 0)
        return false;
    resolver.close();
    // Created from the machine's own namespace, hence the empty space.
    for (const QString &space : spaces)
        if (!_step({}, {QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("add"),
                        _prefix + QLatin1Char('-') + space}))
            return false;
    const QString router = _prefix + QStringLiteral("-router");
    // Each end sits in its namespace from the start: nothing of the world
    // ever appears in the machine's own.
    struct Link {
        QString space;
        QStringList v4;
        QString v6;
        QString gateway4;
        QString gateway6;
    };
    // Index i here must match routerSide4 and routerSide6, which hold the router's address on each
    // leaf's link.
    const QList<Link> links{
        {QStringLiteral("client"),
         {QStringLiteral("192.0.2.2/24")},
         QStringLiteral("2001:db8:1::2/64"),
         QStringLiteral("192.0.2.1"),
         QStringLiteral("2001:db8:1::1")},
        {QStringLiteral("node"),
         {QStringLiteral("198.51.100.2/24"), QStringLiteral("198.51.100.3/24")},
         QStringLiteral("2001:db8:2::2/64"),
         QStringLiteral("198.51.100.1"),
         QStringLiteral("2001:db8:2::1")},
        {QStringLiteral("site"),
         {QStringLiteral("203.0.113.2/24"), QStringLiteral("203.0.113.3/24")},
         QStringLiteral("2001:db8:3::2/64"),
         QStringLiteral("203.0.113.1"),
         QStringLiteral("2001:db8:3::1")},
    };
    const QStringList routerSide4{QStringLiteral("192.0.2.1/24"), QStringLiteral("198.51.100.1/24"),
                                  QStringLiteral("203.0.113.1/24")};
    const QStringList routerSide6{QStringLiteral("2001:db8:1::1/64"),
                                  QStringLiteral("2001:db8:2::1/64"),
                                  QStringLiteral("2001:db8:3::1/64")};
    for (qsizetype i = 0; i < links.size(); ++i) {
        const Link &link = links.at(i);
        const QString name = _prefix + QLatin1Char('-') + link.space;
        // The leaf end is named "up0" in the leaf, and the router end takes the leaf's short name,
        // e.g. "client"; the judge's iifname rules match those router names.
        if (!_step({}, {QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("add"),
                        QStringLiteral("up0"), QStringLiteral("netns"), name,
                        QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"),
                        QStringLiteral("name"), link.space, QStringLiteral("netns"), router}))
            return false;
        // Each step's first element is the short space name and the rest the command, split apart
        // when run.
        QList<QStringList> steps;
        for (const QString &address : link.v4)
            steps.append({link.space, QStringLiteral("ip"), QStringLiteral("addr"),
                          QStringLiteral("add"), address, QStringLiteral("dev"),
                          QStringLiteral("up0")});
        // nodad skips duplicate address detection, so the IPv6 address is usable at once rather
        // than tentative.
        steps.append({link.space, QStringLiteral("ip"), QStringLiteral("addr"),
                      QStringLiteral("add"), link.v6, QStringLiteral("dev"), QStringLiteral("up0"),
                      QStringLiteral("nodad")});
        // A new namespace starts with loopback down.
        steps.append({link.space, QStringLiteral("ip"), QStringLiteral("link"),
                      QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")});
        steps.append({link.space, QStringLiteral("ip"), QStringLiteral("link"),
                      QStringLiteral("set"), QStringLiteral("up0"), QStringLiteral("up")});
        // The only routes out of a leaf lead to the router; nothing reaches the machine's own
        // network.
        steps.append({link.space, QStringLiteral("ip"), QStringLiteral("route"),
                      QStringLiteral("add"), QStringLiteral("default"), QStringLiteral("via"),
                      link.gateway4});
        steps.append({link.space, QStringLiteral("ip"), QStringLiteral("-6"),
                      QStringLiteral("route"), QStringLiteral("add"), QStringLiteral("default"),
                      QStringLiteral("via"), link.gateway6});
        steps.append({QStringLiteral("router"), QStringLiteral("ip"), QStringLiteral("addr"),
                      QStringLiteral("add"), routerSide4.at(i), QStringLiteral("dev"), link.space});
        steps.append({QStringLiteral("router"), QStringLiteral("ip"), QStringLiteral("addr"),
                      QStringLiteral("add"), routerSide6.at(i), QStringLiteral("dev"), link.space,
                      QStringLiteral("nodad")});
        steps.append({QStringLiteral("router"), QStringLiteral("ip"), QStringLiteral("link"),
                      QStringLiteral("set"), link.space, QStringLiteral("up")});
        // Stops at the first failed step.
        for (const QStringList &step : steps)
            if (!_step(step.first(), step.mid(1)))
                return false;
    }
    // Rules are checked top to bottom and accept ends the chain, so a client packet to the backend
    // counts only in client_backend, never in client_site, and a client packet matching no earlier
    // rule lands in client_other. The accept policy makes the judge count without ever blocking.
    const QByteArray judge = R"(table inet judge {
  counter client_site {}
  counter client_backend {}
  counter client_node_a {}
  counter client_node_b {}
  counter client_other {}
  counter node_site {}
  chain forward {
    type filter hook forward priority 0; policy accept;
    iifname "client" ip daddr 203.0.113.3 counter name client_backend accept
    iifname "client" ip daddr 203.0.113.0/24 counter name client_site accept
    iifname "client" ip6 daddr 2001:db8:3::/64 counter name client_site accept
    iifname "client" ip daddr 198.51.100.2 counter name client_node_a accept
    iifname "client" ip daddr 198.51.100.3 counter name client_node_b accept
    iifname "client" counter name client_other accept
    iifname "node" ip daddr 203.0.113.0/24 counter name node_site accept
    iifname "node" ip6 daddr 2001:db8:3::/64 counter name node_site accept
  }
}
)";
    // Written to the run folder and loaded from the router namespace, which shares the file
    // system.
    QFile judgeFile(_folder + QStringLiteral("/judge.nft"));
    if (!judgeFile.open(QIODevice::WriteOnly) || judgeFile.write(judge) < 0)
        return false;
    judgeFile.close();
    // Forwarding is per namespace, so it is switched on in the router only; both settings go in
    // one sysctl call.
    if (!_step(QStringLiteral("router"), {QStringLiteral("sysctl"), QStringLiteral("-qw"),
                                          QStringLiteral("net.ipv4.ip_forward=1"),
                                          QStringLiteral("net.ipv6.conf.all.forwarding=1")}) ||
        !_step(QStringLiteral("router"),
               {QStringLiteral("nft"), QStringLiteral("-f"), judgeFile.fileName()}))
        return false;

    _site = _spawn(QStringLiteral("site"),
                   {QStringLiteral("/usr/bin/python3"), toolPath(), QStringLiteral("serve"),
                    QStringLiteral("203.0.113.2"), QStringLiteral("2001:db8:3::2")});
    _site->setProcessChannelMode(QProcess::SeparateChannels);
    // The first output of the tool within ten seconds is taken as the sign it is serving.
    if (!_site->waitForReadyRead(10000))
        return false;
    _backend = _spawn(QStringLiteral("site"),
                      {QStringLiteral("/usr/bin/python3"), toolPath(), QStringLiteral("backend"),
                       backendAddress(), QString::number(backendPort())});
    _backend->setProcessChannelMode(QProcess::SeparateChannels);
    if (!_backend->waitForReadyRead(10000))
        return false;
    // Node B is started only if node A started.
    return startNode(Node::a) && startNode(Node::b);
}

// Runs the tool inside the client namespace, so it sees the client's routes, rules and resolver.
LeakWorld::Result LeakWorld::fromClient(const QStringList &arguments) const
{
    return run(QStringLiteral("client"),
               QStringList{QStringLiteral("/usr/bin/python3"), toolPath()} + arguments);
}

// Lists one counter of the judge table and takes the first "packets N", e.g. "packets 12 bytes
// 840" gives 12; returns -1 when nothing matches, such as an unknown name or a failed nft.
qint64 LeakWorld::counter(const QString &name) const
{
    const Result result =
        run(QStringLiteral("router"),
            {QStringLiteral("nft"), QStringLiteral("list"), QStringLiteral("counter"),
             QStringLiteral("inet"), QStringLiteral("judge"), name});
    static const QRegularExpression packets(QStringLiteral("packets (\\d+)"));
    const auto match = packets.match(result.out);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

QString LeakWorld::nodeAddress(Node node)
{
    // The two IPv4 addresses given to the node namespace's up0 in build.
    return node == Node::a ? QStringLiteral("198.51.100.2") : QStringLiteral("198.51.100.3");
}

// Feeds the node its configuration on standard input, then polls ss up to 100 times with 50 ms
// waits, about five seconds, for a listener on the node's address. False when v2ray exits first or
// never listens.
bool LeakWorld::startNode(Node node)
{
    auto &process = _nodes[node == Node::a ? 0 : 1];
    const QString address = nodeAddress(node);
    // Node B's requests leave from its own address, so the site can tell.
    const QString sendThrough =
        node == Node::b ? QStringLiteral(R"(,"sendThrough":"%1")").arg(address) : QString();
    // The inbound takes the protocol with the shared id on the node's address and nodePort; %4 is
    // empty for node A, or node B's sendThrough fragment inside the freedom outbound.
    const QString config =
        QStringLiteral(R"({"log":{"loglevel":"warning","access":"none"},)"
                       R"("inbounds":[{"listen":"%1","port":%2,"protocol":"vless",)"
                       R"("settings":{"clients":[{"id":"%3"}],"decryption":"none"}}],)"
                       R"("outbounds":[{"protocol":"freedom"%4}]})")
            .arg(address)
            .arg(nodePort)
            .arg(userId, sendThrough);
    process = _spawn(QStringLiteral("node"), {QStringLiteral("v2ray"), QStringLiteral("-config"),
                                              QStringLiteral("stdin:")});
    // The configuration can be written only once the process has started; closing the channel then
    // ends the input v2ray reads it from.
    if (!process->waitForStarted(5000))
        return false;
    process->write(config.toUtf8());
    process->closeWriteChannel();
    for (int i = 0; i < 100; ++i) {
        const Result listening =
            run(QStringLiteral("node"),
                {QStringLiteral("ss"), QStringLiteral("-Htln"), QStringLiteral("src"), address});
        // A plain text match on the port digits in the listing.
        if (listening.out.contains(QString::number(nodePort)))
            return true;
        if (process->state() == QProcess::NotRunning)
            return false;
        // qWait keeps the event loop running between polls.
        QTest::qWait(50);
    }
    return false;
}

// Does nothing for a node not running; after the reset, startNode may start it again and the
// destructor skips it.
void LeakWorld::killNode(Node node)
{
    auto &process = _nodes[node == Node::a ? 0 : 1];
    if (!process)
        return;
    process->kill();
    process->waitForFinished(3000);
    process.reset();
}

// One outbound tagged "node-a" or "node-b" points at the node. %5 always closes the outbounds
// array: with siteDirect it first adds a "direct" freedom outbound and a rule sending the site's
// range to it, otherwise it only closes the array; the trailing comma leads into the probe
// settings.
QString LeakWorld::configFor(Node node, bool siteDirect)
{
    const QString tag = node == Node::a ? QStringLiteral("node-a") : QStringLiteral("node-b");
    const QString direct =
        siteDirect ? QStringLiteral(R"(,{"tag":"direct","protocol":"freedom"}],)"
                                    R"("routing":{"rules":[{"type":"field",)"
                                    R"("ip":["203.0.113.0/24"],"outboundTag":"direct"}]},)")
                   : QStringLiteral("],");
    return QStringLiteral(
               R"({"outbounds":[{"tag":"%1","protocol":"vless","settings":{"vnext":[)"
               R"({"address":"%2","port":%3,"users":[{"id":"%4","encryption":"none"}]}]}})"
               R"(%5"velquin":{"probeUrl":"http://203.0.113.2/generate_204"}})")
        .arg(tag, nodeAddress(node))
        .arg(nodePort)
        .arg(userId, direct);
}

QString LeakWorld::socketPath() const
{
    return _folder + QStringLiteral("/engine.sock");
}

QString LeakWorld::stateDir() const
{
    return _folder + QStringLiteral("/state");
}

// Removes any old socket so its appearance means this service is ready, then polls up to 200 times
// every 25 ms, about five seconds; false when the service exits first or never makes the socket.
bool LeakWorld::startService()
{
    // Without this, a socket left by a killed earlier service would count as ready at once.
    QFile::remove(socketPath());
    _serviceLog.clear();
    _service = _spawn(QStringLiteral("client"),
                      {binDir() + QStringLiteral("/velquin-engined"), QStringLiteral("--socket"),
                       socketPath(), QStringLiteral("--group="), QStringLiteral("--state-dir"),
                       stateDir(), QStringLiteral("--namespace-only")});
    for (int i = 0; i < 200; ++i) {
        if (QFile::exists(socketPath()))
            return true;
        if (_service->state() == QProcess::NotRunning)
            return false;
        QTest::qWait(25);
    }
    return false;
}

// The pointer stays, so servicePid then reports 0 since the process no longer runs, and
// startService replaces it.
void LeakWorld::killService()
{
    if (!_service)
        return;
    _service->kill();
    _service->waitForFinished(3000);
}

// 0 when never started or no longer running.
qint64 LeakWorld::servicePid() const
{
    return _service && _service->state() == QProcess::Running ? _service->processId() : 0;
}

// Reads the children list of the service's main thread and returns the first pid; 0 when the
// service is not running, the file cannot be opened or the list is empty.
qint64 LeakWorld::enginePid() const
{
    const qint64 service = servicePid();
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(service));
    // The !service test comes first, so a path built from pid 0 is never opened.
    if (!service || !children.open(QIODevice::ReadOnly))
        return 0;
    return children.readAll().trimmed().split(' ').value(0).toLongLong();
}

QString LeakWorld::serviceLog() const
{
    return _serviceLog;
}

// Concatenates the client's nft ruleset, its IPv4 and IPv6 policy rules and every routing table,
// each followed by a newline; a failing command adds its error text instead.
QString LeakWorld::clientRules() const
{
    QString rules;
    for (const QStringList &command :
         {QStringList{QStringLiteral("nft"), QStringLiteral("list"), QStringLiteral("ruleset")},
          QStringList{QStringLiteral("ip"), QStringLiteral("-4"), QStringLiteral("rule")},
          QStringList{QStringLiteral("ip"), QStringLiteral("-6"), QStringLiteral("rule")},
          QStringList{QStringLiteral("ip"), QStringLiteral("-4"), QStringLiteral("route"),
                      QStringLiteral("show"), QStringLiteral("table"), QStringLiteral("all")},
          QStringList{QStringLiteral("ip"), QStringLiteral("-6"), QStringLiteral("route"),
                      QStringLiteral("show"), QStringLiteral("table"), QStringLiteral("all")}})
        rules += run(QStringLiteral("client"), command).out + QLatin1Char('\n');
    return rules;
}
