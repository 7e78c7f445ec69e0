/*
 * Builds the four colour schemes from one table that maps each VelquinScheme colour member to four
 * ARGB values, and blends schemes for animated changes. schemeOf fills a scheme through member
 * pointers, taking the chosen column for every token. Each named accessor builds its scheme once,
 * on its first call, and keeps it for the rest of the run. lerp walks the same table, so a member
 * that is absent from it is neither set nor blended.
 */
#include "ui/theme/velquin_scheme.h"

#include <array>

namespace {

using Member = QColor VelquinScheme::*;

// The four schemes, in the columns of one table.
enum Column { light, dark, lightHighContrast, darkHighContrast, columns };

// A member pointer into VelquinScheme with one colour for each scheme, indexed by Column.
struct Token {
    Member member;
    std::array<QRgb, columns> argb;
};

// The high-contrast columns keep the same warm family with every text colour
// and line pushed away from its background, and fills that carry text
// darkened (light) or lightened (dark).
constexpr std::array<Token, 23> table = {{
    {&VelquinScheme::bg, {0xFFFAF8F4, 0xFF14110E, 0xFFFAF8F4, 0xFF0E0C0A}},
    {&VelquinScheme::bgSubtle, {0xFFF2EEE7, 0xFF1F1C18, 0xFFF2EEE7, 0xFF1A1714}},
    {&VelquinScheme::surface, {0xFFFFFFFF, 0xFF221E19, 0xFFFFFFFF, 0xFF1A1714}},
    {&VelquinScheme::surfaceRaised, {0xFFFAF8F4, 0xFF2A251F, 0xFFFAF8F4, 0xFF25211B}},
    {&VelquinScheme::scrim, {0x731F1C18, 0x99000000, 0x991F1C18, 0xB3000000}},
    {&VelquinScheme::text, {0xFF1F1C18, 0xFFF4EFE8, 0xFF14110E, 0xFFFFFFFF}},
    {&VelquinScheme::textSecondary, {0xFF6B6253, 0xFFB6AC9C, 0xFF463E33, 0xFFDDD5C8}},
    {&VelquinScheme::textMuted, {0xFF8C8270, 0xFF897F6F, 0xFF554C40, 0xFFC9BFAF}},
    {&VelquinScheme::onAccent, {0xFFFFFFFF, 0xFF1F1C18, 0xFFFFFFFF, 0xFF14110E}},
    {&VelquinScheme::accent, {0xFFB96A3D, 0xFFCC8B5C, 0xFF8A4520, 0xFFE6AC82}},
    {&VelquinScheme::accentHover, {0xFF9E5630, 0xFFD9A982, 0xFF75391A, 0xFFF0C29F}},
    {&VelquinScheme::accentPressed, {0xFF7E4426, 0xFFB96A3D, 0xFF602E14, 0xFFD39466}},
    {&VelquinScheme::accentSoft, {0xFFFAF3ED, 0x24CC8B5C, 0xFFFAF3ED, 0x38E6AC82}},
    {&VelquinScheme::accentBorder, {0xFFE6C7AC, 0x4DCC8B5C, 0xFFB88865, 0x8CE6AC82}},
    {&VelquinScheme::border, {0xFFE6DFD3, 0x1AF2EEE7, 0xFFB5AA98, 0x4DF2EEE7}},
    {&VelquinScheme::borderStrong, {0xFFD2C8B8, 0x2EF2EEE7, 0xFF857A68, 0x73F2EEE7}},
    {&VelquinScheme::focusRing, {0x59B96A3D, 0x73CC8B5C, 0x998A4520, 0xB3E6AC82}},
    {&VelquinScheme::success, {0xFF5B8C5A, 0xFF7FB07A, 0xFF3B6A3A, 0xFFA3D29D}},
    {&VelquinScheme::successSoft, {0xFFE9F0E6, 0x297FB07A, 0xFFE9F0E6, 0x38A3D29D}},
    {&VelquinScheme::warning, {0xFFD69A3C, 0xFFE2B05A, 0xFF805410, 0xFFF0C987}},
    {&VelquinScheme::warningSoft, {0xFFF8EED6, 0x29E2B05A, 0xFFF8EED6, 0x38F0C987}},
    {&VelquinScheme::danger, {0xFFC0533B, 0xFFD4715A, 0xFF983522, 0xFFF5A08A}},
    {&VelquinScheme::dangerSoft, {0xFFF6E1DA, 0x29D4715A, 0xFFF6E1DA, 0x38F5A08A}},
}};

// Every listed member gets its colour from the chosen column as QRgb; members the table does not
// list keep QColor's default.
VelquinScheme schemeOf(Column column)
{
    VelquinScheme scheme;
    for (const Token &token : table)
        scheme.*token.member = QColor::fromRgba(token.argb[column]);
    return scheme;
}

// This is a linear step rounded to the nearest integer: from 0 to 255 at t 0.5 gives qRound(127.5)
// = 128.
int mix(int from, int to, double t)
{
    return qRound(from + (to - from) * t);
}

} // namespace

const VelquinScheme &VelquinScheme::light()
{
    // The function-local static is initialized once, on the first call, and later calls return the
    // same object.
    static const VelquinScheme scheme = schemeOf(Column::light);
    return scheme;
}

const VelquinScheme &VelquinScheme::dark()
{
    static const VelquinScheme scheme = schemeOf(Column::dark);
    return scheme;
}

const VelquinScheme &VelquinScheme::lightHighContrast()
{
    static const VelquinScheme scheme = schemeOf(Column::lightHighContrast);
    return scheme;
}

const VelquinScheme &VelquinScheme::darkHighContrast()
{
    static const VelquinScheme scheme = schemeOf(Column::darkHighContrast);
    return scheme;
}

VelquinScheme VelquinScheme::lerp(const QVariant &other, double t) const
{
    // other must hold a VelquinScheme. Anything else returns this scheme unchanged, so no blend
    // takes place.
    if (other.metaType() != QMetaType::fromType<VelquinScheme>())
        return *this;
    // constData points at the held value, and the type check above makes this cast match it.
    const auto &target = *static_cast<const VelquinScheme *>(other.constData());
    VelquinScheme result;
    for (const Token &token : table) {
        const QColor &from = this->*token.member;
        const QColor &to = target.*token.member;
        // Each channel, alpha included, is blended on its own integer 0–255 scale: at t 0.25, red
        // going from 0 to 200 gives 50.
        result.*token.member =
            QColor(mix(from.red(), to.red(), t), mix(from.green(), to.green(), t),
                   mix(from.blue(), to.blue(), t), mix(from.alpha(), to.alpha(), t));
    }
    return result;
}
