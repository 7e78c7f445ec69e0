/*
 * Moves the kernel firewall and policy routing between three states: hold, capture and release.
 * Each change first writes a small JSON note in the state directory. It then loads a whole nft
 * script through `nft -f -` and sets or clears the fwmark rule and local route with `ip -batch`.
 * At startup, reconcile() reads the note to decide whether rules left by an earlier run become a
 * hold or are removed. _routesMaybeSet records whether routing may have been added, so removal
 * runs only after that.
 */
#include "nft_firewall.h"

#include "platform/engine/engine_log.h"
#include "util/printable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>

namespace {

constexpr int commandLimitMs = 5000;
// Limits how much of the note is read; a cut-off or corrupt file fails to parse and yields an
// empty object.
constexpr qsizetype maxNoteBytes = 64 * 1024;

const QString killSwitchKey = QStringLiteral("killSwitch");
const QString nodesKey = QStringLiteral("nodes");
const QString allowKey = QStringLiteral("allow");
const QString portKey = QStringLiteral("port");

QJsonArray addressList(const QList<QHostAddress> &addresses)
{
    QJsonArray list;
    for (const QHostAddress &address : addresses)
        list.append(address.toString());
    return list;
}

QList<QHostAddress> addressesOf(const QJsonValue &value)
{
    QList<QHostAddress> addresses;
    for (const QJsonValue &entry : value.toArray()) {
        // Entries that do not parse give a null address and are skipped, so the rest of the list
        // still counts.
        const QHostAddress address(entry.toString());
        if (!address.isNull())
            addresses.append(address);
    }
    return addresses;
}

} // namespace

NftFirewall::NftFirewall(FirewallSettings settings, QString stateDir)
    : _settings(std::move(settings))
    , _notePath(QDir(stateDir).filePath(QStringLiteral("firewall.json")))
{
}

bool NftFirewall::hold(const QList<QHostAddress> &nodes, const HoldAllowance &allowance)
{
    // The note first: a crash between the two leaves it saying hold.
    if (!_writeNote(true, nodes, allowance) ||
        !_apply(FirewallScript::hold(_settings, nodes, allowance)))
        return false;
    // Hold rules mark nothing, so the loopback route for captured packets is no longer needed.
    _removeRoutes();
    qCInfo(lcEngine) << "firewall: holding, only" << nodes.size() << "node and"
                     << allowance.addresses.size() << "allowed addresses reachable";
    return true;
}

bool NftFirewall::capture(const QList<QHostAddress> &nodes, const CaptureTarget &target,
                          bool killSwitch)
{
    // The routes before the marks: a marked packet with no route back to the
    // engine would leave the machine.
    if (!_writeNote(killSwitch, nodes) || !_addRoutes() ||
        !_apply(FirewallScript::capture(_settings, nodes, target)))
        return false;
    qCInfo(lcEngine) << "firewall: capturing on port" << target.port
                     << (target.ipv6 ? "with IPv6" : "with IPv6 blocked");
    return true;
}

bool NftFirewall::release()
{
    // Routes and note go only after nft has taken the empty script, so a failed release leaves the
    // note for reconcile.
    if (!_apply(FirewallScript::release(_settings)))
        return false;
    _removeRoutes();
    _removeNote();
    return true;
}

bool NftFirewall::reconcile()
{
    QFile file(_notePath);
    const bool noted = file.open(QIODevice::ReadOnly);
    const QJsonObject note =
        noted ? QJsonDocument::fromJson(file.read(maxNoteBytes)).object() : QJsonObject{};
    const bool present = _tableExists();
    // No note and no table means nothing was left behind, and nothing is touched.
    if (!noted && !present)
        return false;
    // Rules without a readable note may still be holding someone back: keep
    // them closed rather than guess.
    const bool keep = note.value(killSwitchKey).toBool(!noted);
    if (!keep) {
        qCInfo(lcEngine) << "firewall: removing the rules an earlier run left";
        return !release();
    }
    HoldAllowance allowance;
    allowance.addresses = addressesOf(note.value(allowKey));
    const int port = note.value(portKey).toInt();
    // A missing or out-of-range port, e.g. 70000, leaves the allowance's own port as it is.
    if (port > 0 && port <= 65535)
        allowance.port = quint16(port);
    qCInfo(lcEngine) << "firewall: an earlier run ended with the kill switch on; holding";
    return hold(addressesOf(note.value(nodesKey)), allowance);
}

bool NftFirewall::_run(const QString &program, const QStringList &arguments,
                       const QByteArray &input)
{
    QProcess process;
    // Merging the channels puts nft's error text into the same buffer that is saved to
    // _lastOutput.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(commandLimitMs)) {
        qCInfo(lcEngine).noquote() << "firewall:" << program << "could not be started";
        return false;
    }
    if (!input.isEmpty())
        process.write(input);
    // Closing stdin even when there is no input lets a program that reads "-" see end of file and
    // finish.
    process.closeWriteChannel();
    if (!process.waitForFinished(commandLimitMs)) {
        // After a timeout the child is killed and then waited for.
        process.kill();
        process.waitForFinished(commandLimitMs);
        qCInfo(lcEngine).noquote() << "firewall:" << program << "did not finish";
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        _lastOutput = QString::fromUtf8(process.readAll().left(2048));
        return false;
    }
    return true;
}

bool NftFirewall::_apply(const QByteArray &script)
{
    if (_run(QStringLiteral("nft"), {QStringLiteral("-f"), QStringLiteral("-")}, script))
        return true;
    qCInfo(lcEngine).noquote() << "firewall: nft refused the rules:"
                               << printable(_lastOutput.trimmed());
    return false;
}

QByteArray NftFirewall::_routeCommands(const QString &verb) const
{
    const QString table = QString::number(_settings.routeTable);
    // With the defaults and verb "add" this gives "rule add fwmark 0x<captureMark in hex> lookup
    // 22092 priority 22092".
    const QString rule = QStringLiteral("rule %1 fwmark 0x%2 lookup %3 priority %4\n")
                             .arg(verb)
                             .arg(_settings.captureMark, 0, 16)
                             .arg(table)
                             .arg(_settings.rulePriority);
    // The local default route via lo in the service's table delivers each marked packet back to
    // this machine, where the prerouting TPROXY rule hands it to the engine.
    if (verb == QLatin1String("add"))
        return (QStringLiteral("route replace local default dev lo table %1\n").arg(table) + rule)
            .toUtf8();
    // Every copy of our rule, should one have been added twice, then the table.
    return (rule + rule + QStringLiteral("route flush table %1\n").arg(table)).toUtf8();
}

bool NftFirewall::_addRoutes()
{
    _removeRoutes();
    // Set before running, so even a partial failure is cleaned up by the next _removeRoutes.
    _routesMaybeSet = true;
    const QByteArray commands = _routeCommands(QStringLiteral("add"));
    if (!_run(QStringLiteral("ip"),
              {QStringLiteral("-4"), QStringLiteral("-batch"), QStringLiteral("-")}, commands)) {
        qCInfo(lcEngine).noquote() << "firewall: the routing for captured traffic could not be set:"
                                   << printable(_lastOutput.trimmed());
        return false;
    }
    // A machine without IPv6 has no IPv6 to capture; the guard blocks it.
    _run(QStringLiteral("ip"),
         {QStringLiteral("-6"), QStringLiteral("-batch"), QStringLiteral("-")}, commands);
    return true;
}

void NftFirewall::_removeRoutes()
{
    if (!_routesMaybeSet)
        return;
    const QByteArray commands = _routeCommands(QStringLiteral("del"));
    for (const QString &family : {QStringLiteral("-4"), QStringLiteral("-6")})
        _run(QStringLiteral("ip"),
             {family, QStringLiteral("-force"), QStringLiteral("-batch"), QStringLiteral("-")},
             commands);
    _routesMaybeSet = false;
}

bool NftFirewall::_tableExists()
{
    // nft exits non-zero when the table is absent, and _run reports that as false.
    return _run(QStringLiteral("nft"), {QStringLiteral("list"), QStringLiteral("table"),
                                        QStringLiteral("inet"), _settings.table});
}

bool NftFirewall::_writeNote(bool killSwitch, const QList<QHostAddress> &nodes,
                             const HoldAllowance &allowance)
{
    // QSaveFile writes to a temporary file and replaces the note only on commit, so a crash never
    // leaves a half-written note.
    QSaveFile file(_notePath);
    if (!QDir().mkpath(QFileInfo(_notePath).path()) || !file.open(QIODevice::WriteOnly)) {
        qCInfo(lcEngine).noquote() << "firewall: cannot write" << _notePath;
        return false;
    }
    const QJsonObject note{{killSwitchKey, killSwitch},
                           {nodesKey, addressList(nodes)},
                           {allowKey, addressList(allowance.addresses)},
                           {portKey, int(allowance.port)}};
    file.write(QJsonDocument(note).toJson(QJsonDocument::Compact));
    return file.commit();
}

void NftFirewall::_removeNote()
{
    QFile::remove(_notePath);
}
