#include "console.h"

#include <QDateTime>
#include <cstdio>

void consoleLine(const QString &text)
{
    const QString line = QLatin1Char('[') +
                         QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")) +
                         QStringLiteral("] ") + text + QLatin1Char('\n');
    std::fputs(line.toUtf8().constData(), stdout);
    std::fflush(stdout);
}
