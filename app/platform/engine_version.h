#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

// The first line the engine program prints for "-version" ("V2Ray 4.34.0
// ..."), cut to a short line and escaped, or nothing when the program is
// missing, fails or takes longer than limit (it is then killed). Starts the
// program itself; never throws.
QCoro::Task<std::optional<QString>> engineVersion(QString program, std::chrono::milliseconds limit);
