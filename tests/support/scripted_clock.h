#pragma once

#include "util/clock.h"

#include <QList>

// A clock that reads back the given moments (in milliseconds) in order, then
// keeps the last one.
class ScriptedClock final : public Clock {
public:
    explicit ScriptedClock(QList<int> msReadings)
        : _readings(std::move(msReadings))
    {
    }

    TimePoint now() const override
    {
        const int ms = _next < _readings.size() ? _readings[_next++] : _readings.last();
        return TimePoint(std::chrono::milliseconds(ms));
    }

private:
    QList<int> _readings;
    mutable qsizetype _next = 0;
};
