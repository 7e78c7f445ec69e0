#include "latency_shaper.h"

#include <QProcess>
#include <QStandardPaths>
#include <unistd.h>

namespace {

const QString device = QStringLiteral("lo");

// Band 1 takes all ordinary traffic; slot n uses band n + 2.
QString band(int slot) {
    return QStringLiteral("1:") + QString::number(slot + 2, 16);
}

} // namespace

LatencyShaper::~LatencyShaper() {
    disable();
}

std::optional<QString> LatencyShaper::enable() {
    if (geteuid() != 0)
        return QStringLiteral("not running as root");
    _tcPath = QStandardPaths::findExecutable(QStringLiteral("tc"));
    if (_tcPath.isEmpty())
        _tcPath = QStandardPaths::findExecutable(
            QStringLiteral("tc"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (_tcPath.isEmpty())
        return QStringLiteral("tc (iproute2) is not installed");
    QString current;
    if (!_tc({QStringLiteral("qdisc"), QStringLiteral("show"), QStringLiteral("dev"), device},
             &current))
        return QStringLiteral("tc cannot read the loopback interface");
    if (!current.contains(QLatin1String("noqueue")))
        return QStringLiteral("the loopback interface is already shaped by someone else");
    QStringList root{QStringLiteral("qdisc"),  QStringLiteral("add"),
                     QStringLiteral("dev"),    device,
                     QStringLiteral("root"),   QStringLiteral("handle"),
                     QStringLiteral("1:"),     QStringLiteral("prio"),
                     QStringLiteral("bands"),  QStringLiteral("16"),
                     QStringLiteral("priomap")};
    for (int i = 0; i < 16; ++i)
        root.append(QStringLiteral("0"));
    if (!_tc(root))
        return QStringLiteral("the kernel lacks the prio queueing discipline");
    _installed = true;
    return std::nullopt;
}

bool LatencyShaper::shape(int slot, quint16 port, int delayMs) {
    if (!_installed || slot < 0 || slot >= maxShapedPorts)
        return false;
    const QString handle = QString::number(slot + 0x20, 16) + QLatin1Char(':');
    return _tc({QStringLiteral("qdisc"), QStringLiteral("add"), QStringLiteral("dev"), device,
                QStringLiteral("parent"), band(slot), QStringLiteral("handle"), handle,
                QStringLiteral("netem"), QStringLiteral("delay"),
                QString::number(delayMs) + QStringLiteral("ms")}) &&
           _tc({QStringLiteral("filter"), QStringLiteral("add"), QStringLiteral("dev"), device,
                QStringLiteral("parent"), QStringLiteral("1:"), QStringLiteral("protocol"),
                QStringLiteral("ip"), QStringLiteral("prio"), QStringLiteral("1"),
                QStringLiteral("u32"), QStringLiteral("match"), QStringLiteral("ip"),
                QStringLiteral("sport"), QString::number(port), QStringLiteral("0xffff"),
                QStringLiteral("flowid"), band(slot)});
}

void LatencyShaper::disable() {
    if (!_installed)
        return;
    _installed = false;
    _tc({QStringLiteral("qdisc"), QStringLiteral("del"), QStringLiteral("dev"), device,
         QStringLiteral("root")});
}

bool LatencyShaper::_tc(const QStringList &arguments, QString *output) const {
    QProcess process;
    process.start(_tcPath, arguments);
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    return true;
}
