#pragma once

#include <QVariant>
#include <optional>

// The values that may cross a channel: null, bool, 64-bit integer, real, text,
// list and text-keyed map, nested freely. Every value is copied into that
// canonical form on the way, so both sides only ever see these types (all
// integers as qint64, hashes as maps, string lists as lists).
namespace StandardCodec {

// The canonical copy of value, or nothing when it holds a type that cannot cross.
std::optional<QVariant> canonical(const QVariant &value);

} // namespace StandardCodec
