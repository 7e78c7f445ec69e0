/*
 * Builds each named text style from a font made by VelquinFonts and a line height, which is the
 * font's pixel size times a ratio. Every call builds a fresh value.
 */
#include "ui/theme/velquin_text.h"

#include "ui/theme/velquin_fonts.h"

namespace {

// height is the line height as a multiple of the size.
VelquinTextStyle style(QFont font, qreal height)
{
    // A font of pixel size 16 at a ratio of 1.5 gets a line height of 24 logical pixels.
    return {font, font.pixelSize() * height};
}

} // namespace

VelquinTextStyle VelquinText::display()
{
    return style(VelquinFonts::sora(700, 36, -0.72), 1.15);
}

VelquinTextStyle VelquinText::h1()
{
    return style(VelquinFonts::sora(600, 30, -0.3), 1.3);
}

VelquinTextStyle VelquinText::h2()
{
    return style(VelquinFonts::sora(600, 24, -0.24), 1.3);
}

VelquinTextStyle VelquinText::h3()
{
    return style(VelquinFonts::manrope(600, 20), 1.3);
}

VelquinTextStyle VelquinText::body()
{
    return style(VelquinFonts::manrope(400, 16), 1.5);
}

VelquinTextStyle VelquinText::sm()
{
    return style(VelquinFonts::manrope(400, 14), 1.5);
}

VelquinTextStyle VelquinText::caption()
{
    return style(VelquinFonts::manrope(500, 12), 1.5);
}
