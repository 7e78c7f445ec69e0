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
    void initTestCase() { loadVelquinFonts(); }

    void charactersComeFromTheRightFamily_data();
    void charactersComeFromTheRightFamily();
    void stylesUseTheBundledFamilies_data();
    void stylesUseTheBundledFamilies();
};

void TestFonts::charactersComeFromTheRightFamily_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");

    const QFont manrope = VelquinFonts::manrope(600, 15);
    QTest::newRow("latin") << manrope << QStringLiteral("Velquin") << QStringLiteral("Manrope");
    QTest::newRow("the app's own text")
        << manrope << QStringLiteral("岚蜥") << QStringLiteral("Velquin CJK");
    QTest::newRow("in a heading") << VelquinFonts::sora(700, 36) << QStringLiteral("岚蜥")
                                  << QStringLiteral("Velquin CJK");
    QTest::newRow("text from outside")
        << manrope << QStringLiteral("龘") << QStringLiteral("Noto Sans CJK SC");
    QTest::newRow("the application font")
        << QGuiApplication::font() << QStringLiteral("岚蜥") << QStringLiteral("Velquin CJK");
}

void TestFonts::charactersComeFromTheRightFamily()
{
    QFETCH(QFont, font);
    QFETCH(QString, text);
    QFETCH(QString, family);
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.constFirst().rawFont().familyName(), family);
}

void TestFonts::stylesUseTheBundledFamilies_data()
{
    QTest::addColumn<VelquinTextStyle>("style");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("weight");

    QTest::newRow("display") << VelquinText::display() << QStringLiteral("Sora") << 700;
    QTest::newRow("h2") << VelquinText::h2() << QStringLiteral("Sora") << 600;
    QTest::newRow("caption") << VelquinText::caption() << QStringLiteral("Manrope") << 500;
}

void TestFonts::stylesUseTheBundledFamilies()
{
    QFETCH(VelquinTextStyle, style);
    QFETCH(QString, family);
    QFETCH(int, weight);
    const QFontInfo info(style.font);
    QCOMPARE(info.family(), family);
    QCOMPARE(info.weight(), weight);
    QVERIFY(info.exactMatch());
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
