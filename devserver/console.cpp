/*
 * Writes one escaped line, stamped with the local time, to standard output, and flushes at once so
 * it appears even when output is piped.
 */
#include "console.h"

#include "control_text.h"

#include <QDateTime>
#include <cstdio>

void consoleLine(const QString &text)
{
    const QString line = QLatin1Char('[') +
                         QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")) +
                         QStringLiteral("] ") + escapeControlCharacters(text) + QLatin1Char('\n');
    std::fputs(line.toUtf8().constData(), stdout);
    std::fflush(stdout);
}
