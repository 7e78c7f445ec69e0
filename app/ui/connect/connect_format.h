#pragma once

#include <QString>
#include <chrono>
#include <optional>

// A speed as the connect page shows it: the figure and its unit apart.
struct SpeedText {
    QString value;
    QString unit;

    bool operator==(const SpeedText &) const = default;
};

// Bytes per second in B/s (whole), KB/s and MB/s (one decimal) or GB/s (two
// decimals); nothing gives "—" with "KB/s". The engine's figure is not
// trusted: a value that is not finite counts as nothing, a negative one as 0.
SpeedText formatSpeed(std::optional<double> bytesPerSecond);

// HH:MM:SS with at least two digits of hours; a negative duration reads 0.
QString formatDuration(std::chrono::milliseconds duration);
