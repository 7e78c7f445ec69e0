#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>

// The messages this run's log holds under tag, oldest first.
inline QStringList loggedMessages(const QString &tag)
{
    QFile file(QDir::homePath() + QStringLiteral("/.velquin/velquin.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList messages;
    const QString marker = QStringLiteral("] [%1] ").arg(tag);
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const auto at = line.indexOf(marker);
        if (at >= 0)
            messages.append(line.mid(at + marker.size()));
    }
    return messages;
}

// The messages logged under tag since the mark.
// The newest message under tag, or an empty text.
inline QString lastLoggedMessage(const QString &tag)
{
    const QStringList messages = loggedMessages(tag);
    return messages.isEmpty() ? QString() : messages.last();
}

struct LogMark {
    QString tag;
    qsizetype seen = loggedMessages(tag).size();

    QStringList since() const { return loggedMessages(tag).mid(seen); }
};
