#pragma once

#include <QString>
#include <optional>

// One per-user traffic counter of the engine, by its name
// ("user>>>NAME>>>traffic>>>uplink" or "...>>>downlink").
struct UserCounter {
    QString user;
    bool uplink = false;

    bool operator==(const UserCounter &) const = default;

    // Nothing for any other name.
    static std::optional<UserCounter> fromName(const QString &name);
};
