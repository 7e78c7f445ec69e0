/*
 * A drag counts once it has moved 60 or is released faster than 300; either one alone is enough.
 */
#include "ui/shell/swipe_rule.h"

namespace {
constexpr qreal minDistance = 60;
constexpr qreal minSpeed = 300;
} // namespace

Swipe swipeOf(qreal movement, qreal velocity)
{
    if (movement <= -minDistance || velocity < -minSpeed)
        return Swipe::left;
    if (movement >= minDistance || velocity > minSpeed)
        return Swipe::right;
    return Swipe::none;
}
