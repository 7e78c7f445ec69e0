#include "ui/theme/velquin_fonts.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>

namespace {

// The bundled cuts carry names of their own, so a system that has the full
// families installed never lends its copies instead.
const QString manropeFamily = QStringLiteral("Velquin Manrope");
const QString soraFamily = QStringLiteral("Velquin Sora");
const QString monoFamily = QStringLiteral("Velquin Mono");

QFont font(const QString &family, int weight, int size)
{
    QFont font(family);
    font.setWeight(QFont::Weight(weight));
    font.setPixelSize(size);
    return font;
}

} // namespace

void loadVelquinFonts()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    QDirIterator fonts(QStringLiteral(":/fonts"),
                       {QStringLiteral("*.ttf"), QStringLiteral("*.otf")});
    // The fonts are stored uncompressed: registered straight from the
    // program's own memory, nothing is copied.
    while (fonts.hasNext())
        QFontDatabase::addApplicationFontFromData(QResource(fonts.next()).uncompressedData());
    const QStringList cjk = {QStringLiteral("Velquin CJK"), QStringLiteral("Noto Sans CJK SC")};
    for (const QString &family : {manropeFamily, soraFamily, monoFamily})
        QFont::insertSubstitutions(family, cjk);
    QFont app = QGuiApplication::font();
    app.setFamilies({manropeFamily});
    QGuiApplication::setFont(app);
}

QFont VelquinFonts::manrope(int weight, int size)
{
    return font(manropeFamily, weight, size);
}

QFont VelquinFonts::sora(int weight, int size, qreal letterSpacing)
{
    QFont sora = font(soraFamily, weight, size);
    sora.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return sora;
}

QFont VelquinFonts::jetBrainsMono()
{
    return font(monoFamily, 400, 14);
}
