/*
 * Loads the certificate and key the nodes present from a JSON file in the data folder, or has the
 * engine's tool make them and stores the result there. fromJson checks both parts as PEM lines,
 * for the kept file and for the tool's output alike. A file that exists but does not pass is
 * reported and never replaced.
 */
#include "node_certificate.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>

namespace {

constexpr qsizetype maxFileBytes = 64 * 1024;
constexpr int maxLines = 200;
constexpr int toolMilliseconds = 15000;

const QString fileName = QStringLiteral("node-certificate.json");

// PEM lines: printable ASCII only, framed by BEGIN and END lines.
std::optional<QJsonArray> pemLines(const QJsonValue &value)
{
    const QJsonArray lines = value.toArray();
    // At least BEGIN, one body line and END are needed; more than 200 lines are refused.
    if (lines.size() < 3 || lines.size() > maxLines)
        return std::nullopt;
    for (const QJsonValue &line : lines) {
        if (!line.isString())
            return std::nullopt;
        for (const QChar c : line.toString())
            if (c.unicode() < 0x20 || c.unicode() > 0x7e)
                return std::nullopt;
    }
    if (!lines.first().toString().startsWith(QLatin1String("-----BEGIN ")) ||
        !lines.last().toString().startsWith(QLatin1String("-----END ")))
        return std::nullopt;
    return lines;
}

} // namespace

std::optional<NodeCertificate> NodeCertificate::fromJson(const QByteArray &text)
{
    if (text.size() > maxFileBytes)
        return std::nullopt;
    // Text that is not a JSON object gives an empty object, so both lookups fail and nothing is
    // returned.
    const QJsonObject object = QJsonDocument::fromJson(text).object();
    const auto certificate = pemLines(object.value(QStringLiteral("certificate")));
    const auto key = pemLines(object.value(QStringLiteral("key")));
    if (!certificate || !key)
        return std::nullopt;
    return NodeCertificate{*certificate, *key};
}

std::variant<NodeCertificate, QString> NodeCertificate::loadOrMake(const QString &dataDir,
                                                                   const QString &v2ctlPath)
{
    const QString path = QDir(dataDir).absoluteFilePath(fileName);
    QFile kept(path);
    if (kept.open(QIODevice::ReadOnly)) {
        // Reading one byte past the limit lets fromJson see that a file is too large (65537 bytes
        // against 65536), instead of parsing a cut-off copy.
        if (const auto certificate = fromJson(kept.read(maxFileBytes + 1)))
            return *certificate;
        return path + QStringLiteral(" is not a certificate of the engine's tool; delete it to "
                                     "have a new one made");
    }

    QProcess tool;
    tool.start(v2ctlPath,
               {QStringLiteral("cert"), QStringLiteral("--domain=") + QLatin1String(serverName),
                QStringLiteral("--name=Velquin development node"),
                QStringLiteral("--org=Velquin development"), QStringLiteral("--expire=87600h")});
    if (!tool.waitForFinished(toolMilliseconds) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        // A tool still running at the 15-second limit is killed.
        tool.kill();
        return QStringLiteral("%1 cert did not make a certificate").arg(v2ctlPath);
    }
    const QByteArray made = tool.readAllStandardOutput();
    const auto certificate = fromJson(made);
    if (!certificate)
        return QStringLiteral("%1 cert printed no certificate").arg(v2ctlPath);

    // The key is a secret: the file is the owner's alone from its first byte.
    QSaveFile file(path);
    // QSaveFile writes to a temporary file, and only commit() puts it at path, so a failed write
    // leaves no partial file there.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(made) != made.size() || !file.commit())
        return QStringLiteral("cannot write ") + path;
    return *certificate;
}
