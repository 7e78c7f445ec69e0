#include "ui/theme/velquin_scheme.h"

#include <array>

namespace {

using Member = QColor VelquinScheme::*;

constexpr std::array<Member, 23> tokens = {
    &VelquinScheme::bg,
    &VelquinScheme::bgSubtle,
    &VelquinScheme::surface,
    &VelquinScheme::surfaceRaised,
    &VelquinScheme::scrim,
    &VelquinScheme::text,
    &VelquinScheme::textSecondary,
    &VelquinScheme::textMuted,
    &VelquinScheme::onAccent,
    &VelquinScheme::accent,
    &VelquinScheme::accentHover,
    &VelquinScheme::accentPressed,
    &VelquinScheme::accentSoft,
    &VelquinScheme::accentBorder,
    &VelquinScheme::border,
    &VelquinScheme::borderStrong,
    &VelquinScheme::focusRing,
    &VelquinScheme::success,
    &VelquinScheme::successSoft,
    &VelquinScheme::warning,
    &VelquinScheme::warningSoft,
    &VelquinScheme::danger,
    &VelquinScheme::dangerSoft,
};

VelquinScheme fromArgb(const std::array<QRgb, 23> &values)
{
    VelquinScheme scheme;
    for (size_t i = 0; i < tokens.size(); ++i)
        scheme.*tokens[i] = QColor::fromRgba(values[i]);
    return scheme;
}

int mix(int from, int to, double t)
{
    return qRound(from + (to - from) * t);
}

} // namespace

const VelquinScheme &VelquinScheme::light()
{
    static const VelquinScheme scheme = fromArgb({
        0xFFFAF8F4, 0xFFF2EEE7, 0xFFFFFFFF, 0xFFFAF8F4, 0x731F1C18, 0xFF1F1C18,
        0xFF6B6253, 0xFF8C8270, 0xFFFFFFFF, 0xFFB96A3D, 0xFF9E5630, 0xFF7E4426,
        0xFFFAF3ED, 0xFFE6C7AC, 0xFFE6DFD3, 0xFFD2C8B8, 0x59B96A3D, 0xFF5B8C5A,
        0xFFE9F0E6, 0xFFD69A3C, 0xFFF8EED6, 0xFFC0533B, 0xFFF6E1DA,
    });
    return scheme;
}

const VelquinScheme &VelquinScheme::dark()
{
    static const VelquinScheme scheme = fromArgb({
        0xFF14110E, 0xFF1F1C18, 0xFF221E19, 0xFF2A251F, 0x99000000, 0xFFF4EFE8,
        0xFFB6AC9C, 0xFF897F6F, 0xFF1F1C18, 0xFFCC8B5C, 0xFFD9A982, 0xFFB96A3D,
        0x24CC8B5C, 0x4DCC8B5C, 0x1AF2EEE7, 0x2EF2EEE7, 0x73CC8B5C, 0xFF7FB07A,
        0x297FB07A, 0xFFE2B05A, 0x29E2B05A, 0xFFD4715A, 0x29D4715A,
    });
    return scheme;
}

// The same warm family with every text colour and line pushed away from its
// background, and fills that carry text darkened (light) or lightened (dark).
const VelquinScheme &VelquinScheme::lightHighContrast()
{
    static const VelquinScheme scheme = fromArgb({
        0xFFFAF8F4, 0xFFF2EEE7, 0xFFFFFFFF, 0xFFFAF8F4, 0x991F1C18, 0xFF14110E,
        0xFF463E33, 0xFF554C40, 0xFFFFFFFF, 0xFF8A4520, 0xFF75391A, 0xFF602E14,
        0xFFFAF3ED, 0xFFB88865, 0xFFB5AA98, 0xFF857A68, 0x998A4520, 0xFF3B6A3A,
        0xFFE9F0E6, 0xFF805410, 0xFFF8EED6, 0xFF983522, 0xFFF6E1DA,
    });
    return scheme;
}

const VelquinScheme &VelquinScheme::darkHighContrast()
{
    static const VelquinScheme scheme = fromArgb({
        0xFF0E0C0A, 0xFF1A1714, 0xFF1A1714, 0xFF25211B, 0xB3000000, 0xFFFFFFFF,
        0xFFDDD5C8, 0xFFC9BFAF, 0xFF14110E, 0xFFE6AC82, 0xFFF0C29F, 0xFFD39466,
        0x38E6AC82, 0x8CE6AC82, 0x4DF2EEE7, 0x73F2EEE7, 0xB3E6AC82, 0xFFA3D29D,
        0x38A3D29D, 0xFFF0C987, 0x38F0C987, 0xFFF5A08A, 0x38F5A08A,
    });
    return scheme;
}

VelquinScheme VelquinScheme::lerp(const QVariant &other, double t) const
{
    if (other.metaType() != QMetaType::fromType<VelquinScheme>())
        return *this;
    const auto &target = *static_cast<const VelquinScheme *>(other.constData());
    VelquinScheme result;
    for (const Member token : tokens) {
        const QColor &from = this->*token;
        const QColor &to = target.*token;
        result.*token = QColor(mix(from.red(), to.red(), t), mix(from.green(), to.green(), t),
                               mix(from.blue(), to.blue(), t), mix(from.alpha(), to.alpha(), t));
    }
    return result;
}
