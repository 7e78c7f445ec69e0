/*
 * Checks which font file Qt actually draws with once the bundled fonts are loaded. Each
 * data-driven case lays out a short string, takes the raw font of the glyph run and compares its
 * family and style names with the expected ones. The rows cover CJK characters reaching the app's
 * CJK family from different requested fonts, a character expected from a system CJK family
 * instead, text styles resolving to the bundled families at their weights, and each weight drawing
 * from its own face.
 */
#include "ui/theme/velquin_fonts.h"
#include "ui/theme/velquin_text.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

class TestFonts : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls initTestCase once before the first test, so every row below depends on the
    // fonts loaded here.
    void initTestCase() { loadVelquinFonts(); }

    void charactersComeFromTheRightFamily_data();
    void charactersComeFromTheRightFamily();
    void stylesUseTheBundledFamilies_data();
    void stylesUseTheBundledFamilies();
    void eachWeightDrawsWithItsOwnFace_data();
    void eachWeightDrawsWithItsOwnFace();
};

namespace {

// Lays the text out as one line and returns the raw font of its glyph run. If the text splits into
// several runs, as mixed fonts would, or into none, an invalid QRawFont comes back and the
// caller's isValid check fails instead of inspecting only one run.
QRawFont drawnWith(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.size() == 1 ? runs.constFirst().rawFont() : QRawFont();
}

} // namespace

void TestFonts::charactersComeFromTheRightFamily_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");

    // One Manrope request serves the Latin row and the next two fallback rows, so the family asked
    // for is the same and only the characters decide which font is drawn.
    const QFont manrope = VelquinFonts::manrope(600, 15);
    QTest::newRow("latin") << manrope << QStringLiteral("Velquin")
                           << QStringLiteral("Velquin Manrope");
    QTest::newRow("the app's own text")
        << manrope << QStringLiteral("岚蜥") << QStringLiteral("Velquin CJK");
    QTest::newRow("in a heading") << VelquinFonts::sora(700, 36) << QStringLiteral("岚蜥")
                                  << QStringLiteral("Velquin CJK");
    QTest::newRow("text from outside")
        << manrope << QStringLiteral("龘") << QStringLiteral("Noto Sans CJK SC");
    // The default application font is also expected to reach the CJK family for these characters,
    // not only the fonts built by VelquinFonts.
    QTest::newRow("the application font")
        << QGuiApplication::font() << QStringLiteral("岚蜥") << QStringLiteral("Velquin CJK");
}

void TestFonts::charactersComeFromTheRightFamily()
{
    QFETCH(QFont, font);
    QFETCH(QString, text);
    QFETCH(QString, family);
    const QRawFont raw = drawnWith(font, text);
    QVERIFY(raw.isValid());
    QCOMPARE(raw.familyName(), family);
}

void TestFonts::stylesUseTheBundledFamilies_data()
{
    QTest::addColumn<VelquinTextStyle>("style");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("weight");

    QTest::newRow("display") << VelquinText::display() << QStringLiteral("Velquin Sora") << 700;
    QTest::newRow("h2") << VelquinText::h2() << QStringLiteral("Velquin Sora") << 600;
    QTest::newRow("caption") << VelquinText::caption() << QStringLiteral("Velquin Manrope") << 500;
}

void TestFonts::stylesUseTheBundledFamilies()
{
    QFETCH(VelquinTextStyle, style);
    QFETCH(QString, family);
    QFETCH(int, weight);
    // QFontInfo reports what the font matcher resolved for the request, so family and weight are
    // what Qt picked rather than what the style asked for; exactMatch also fails if anything was
    // substituted.
    const QFontInfo info(style.font);
    QCOMPARE(info.family(), family);
    QCOMPARE(info.weight(), weight);
    QVERIFY(info.exactMatch());
}

void TestFonts::eachWeightDrawsWithItsOwnFace_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("face");

    // A cut that loses its typographic family name registers its middle
    // weights as families of their own ("Manrope SemiBold"): the text then
    // came out in the regular or bold face, which QFontInfo does not show.
    QTest::newRow("manrope 400") << VelquinFonts::manrope(400, 15) << QStringLiteral("Regular");
    QTest::newRow("manrope 500") << VelquinFonts::manrope(500, 15) << QStringLiteral("Medium");
    QTest::newRow("manrope 600") << VelquinFonts::manrope(600, 15) << QStringLiteral("SemiBold");
    QTest::newRow("manrope 700") << VelquinFonts::manrope(700, 15) << QStringLiteral("Bold");
    QTest::newRow("sora 600") << VelquinFonts::sora(600, 24) << QStringLiteral("SemiBold");
    QTest::newRow("sora 700") << VelquinFonts::sora(700, 24) << QStringLiteral("Bold");
    // jetBrainsMono is called without size or weight here, so the semibold row is a copy with its
    // weight raised afterwards.
    QFont monoSemiBold = VelquinFonts::jetBrainsMono();
    monoSemiBold.setWeight(QFont::DemiBold);
    QTest::newRow("mono 400") << VelquinFonts::jetBrainsMono() << QStringLiteral("Regular");
    QTest::newRow("mono 600") << monoSemiBold << QStringLiteral("SemiBold");
}

void TestFonts::eachWeightDrawsWithItsOwnFace()
{
    QFETCH(QFont, font);
    QFETCH(QString, face);
    const QRawFont raw = drawnWith(font, QStringLiteral("Velquin 0123"));
    QVERIFY(raw.isValid());
    // The family must equal the one requested, and the style name then shows which face file
    // within that family drew the text.
    QCOMPARE(raw.familyName(), font.family());
    QCOMPARE(raw.styleName(), face);
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
