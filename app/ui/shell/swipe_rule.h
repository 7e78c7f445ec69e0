#pragma once

#include <QObject>

namespace SwipeNs {
Q_NAMESPACE

enum class Swipe { none, left, right };
Q_ENUM_NS(Swipe)

} // namespace SwipeNs

using Swipe = SwipeNs::Swipe;

// What a horizontal drag that has ended means: its summed movement and its
// release speed (logical pixels per second, 0 when there is none). Left wins
// when both directions' thresholds are met.
Swipe swipeOf(qreal movement, qreal velocity);
