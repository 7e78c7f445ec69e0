/*
 * Turns engine figures into connect-page text. A speed picks the largest binary unit it reaches,
 * with figure and unit kept apart. A duration becomes zero-padded hours, minutes and seconds. Bad
 * input is clamped, not rejected.
 */
#include "ui/connect/connect_format.h"

#include <cmath>

namespace {

constexpr double kib = 1024.0;
constexpr double mib = kib * 1024.0;
constexpr double gib = mib * 1024.0;

} // namespace

SpeedText formatSpeed(std::optional<double> bytesPerSecond)
{
    if (!bytesPerSecond || !std::isfinite(*bytesPerSecond))
        return {QStringLiteral("—"), QStringLiteral("KB/s")};
    const double speed = std::max(*bytesPerSecond, 0.0);
    // The steps are powers of 1024: 1536 B/s is not under 1024, so it reads 1.5 KB/s.
    if (speed < kib)
        return {QString::number(qint64(std::floor(speed + 0.5))), QStringLiteral("B/s")};
    if (speed < mib)
        return {QString::number(speed / kib, 'f', 1), QStringLiteral("KB/s")};
    if (speed < gib)
        return {QString::number(speed / mib, 'f', 1), QStringLiteral("MB/s")};
    return {QString::number(speed / gib, 'f', 2), QStringLiteral("GB/s")};
}

QString formatDuration(std::chrono::milliseconds duration)
{
    using namespace std::chrono;
    const qint64 total = std::max<qint64>(duration_cast<seconds>(duration).count(), 0);
    const auto two = [](qint64 value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    // Hours are not wrapped at a day: 90061 s gives 25:01:01.
    return two(total / 3600) + QLatin1Char(':') + two(total / 60 % 60) + QLatin1Char(':') +
           two(total % 60);
}
