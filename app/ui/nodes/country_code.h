#pragma once

#include <QString>

namespace CountryCode {

// The flag of a region for a badge of the given size in logical pixels, as
// an image source with its @2x sibling beside it; empty when the region has
// no flag (an unknown code, "??", "··"). The region is compared without
// regard to case.
QString flagSource(const QString &region, int size);

} // namespace CountryCode
