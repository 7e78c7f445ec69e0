/*
 * Turns a series of daily usage points into the figures of the stats page's period cards.
 * periodCards asks metricsFor for the last 30, 7 and 1 points. metricsFor sums those points with
 * sumLast and formats each sum as a value, a unit and a label in the text's language. formatBytes
 * formats the byte sums and hoursText formats the minutes. None of the functions keep state.
 */
#include "ui/stats/usage_figures.h"

#include "l10n/app_text.h"

namespace {
// 2^30: the point where formatting switches to GB, and the divisor once it does.
constexpr qint64 gib = 1073741824;
constexpr double mib = 1048576.0;
} // namespace

std::pair<QString, QString> UsageFigures::formatBytes(qint64 bytes)
{
    // A sum exactly at gib is shown in GB, so 1073741824 gives {"1.0", "GB"}. One byte less gives
    // 1023.99999… MiB, which rounds to {"1024.0", "MB"}.
    if (bytes < gib)
        return {QString::number(double(bytes) / mib, 'f', 1), QStringLiteral("MB")};
    return {QString::number(double(bytes) / double(gib), 'f', 1), QStringLiteral("GB")};
}

QString UsageFigures::hoursText(qint64 minutes)
{
    // The result is rounded to one decimal, so 100 minutes (1.666… hours) gives "1.7".
    return QString::number(double(minutes) / 60.0, 'f', 1);
}

UsageSums UsageFigures::sumLast(const QList<UsagePoint> &points, int n)
{
    UsageSums sums;
    // The start is clamped at 0. With n = 5 and 3 points it is max(0, -2) = 0, so all three are
    // summed. With n of 0 or below the start is at or past the end, and the sums stay 0.
    for (qsizetype i = std::max<qsizetype>(0, points.size() - n); i < points.size(); ++i) {
        sums.bytesDown += points.at(i).bytesDown;
        sums.bytesUp += points.at(i).bytesUp;
        sums.minutes += points.at(i).minutesUsed;
    }
    return sums;
}

QList<StatMetric> UsageFigures::metricsFor(const QList<UsagePoint> &points, int n,
                                           const AppText &text)
{
    const UsageSums sums = sumLast(points, n);
    const auto down = formatBytes(sums.bytesDown);
    const auto up = formatBytes(sums.bytesUp);
    return {
        {down.first, down.second,
         QStringLiteral("↓ ") + text.pick(QStringLiteral("下行"), QStringLiteral("Download"))},
        {up.first, up.second,
         QStringLiteral("↑ ") + text.pick(QStringLiteral("上行"), QStringLiteral("Upload"))},
        {hoursText(sums.minutes), QStringLiteral("h"),
         text.pick(QStringLiteral("使用时长"), QStringLiteral("Duration"))},
    };
}

QList<PeriodCard> UsageFigures::periodCards(const QList<UsagePoint> &points, const AppText &text)
{
    return {
        {text.pick(QStringLiteral("本月"), QStringLiteral("This month")),
         metricsFor(points, 30, text)},
        {text.pick(QStringLiteral("本周"), QStringLiteral("This week")),
         metricsFor(points, 7, text)},
        {text.pick(QStringLiteral("今日"), QStringLiteral("Today")), metricsFor(points, 1, text)},
    };
}
