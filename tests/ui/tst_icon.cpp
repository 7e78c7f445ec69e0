#include "ui/controls/icon.h"

#include <QImage>
#include <QTest>

class TestIcon : public QObject {
    Q_OBJECT
private slots:
    void drawsInTheGivenColour_data();
    void drawsInTheGivenColour();
    void unknownNameDrawsNothing();
};

void TestIcon::drawsInTheGivenColour_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("opaque") << QColor(0xB9, 0x6A, 0x3D) << QSize(48, 48);
    QTest::newRow("translucent") << QColor(0xB9, 0x6A, 0x3D, 128) << QSize(48, 48);
    // The same icon at another size, and the first size again in another
    // colour: each drawing is the shape at its own size.
    QTest::newRow("smaller") << QColor(0x2D, 0x1E, 0x14) << QSize(18, 18);
    QTest::newRow("recoloured") << QColor(0x20, 0x90, 0x60) << QSize(48, 48);
}

void TestIcon::drawsInTheGivenColour()
{
    QFETCH(QColor, color);
    QFETCH(QSize, pixels);
    const QImage image = Icon::picture(QStringLiteral("check"), pixels, color);
    QCOMPARE(image.size(), pixels);

    // Every pixel the stroke covers (most of) has the colour; none is more
    // opaque than the colour itself.
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            QVERIFY(pixel.alpha() <= color.alpha());
            if (pixel.alpha() * 4 >= color.alpha() * 3) {
                ++inked;
                QVERIFY2(std::abs(pixel.red() - color.red()) <= 3 &&
                             std::abs(pixel.green() - color.green()) <= 3 &&
                             std::abs(pixel.blue() - color.blue()) <= 3,
                         qPrintable(pixel.name(QColor::HexArgb)));
            }
        }
    }
    QVERIFY(inked > pixels.width() / 2);
}

void TestIcon::unknownNameDrawsNothing()
{
    const QImage image = Icon::picture(QStringLiteral("no-such-icon"), QSize(24, 24), Qt::red);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(qAlpha(image.pixel(x, y)), 0);
    }
}

QTEST_MAIN(TestIcon)
#include "tst_icon.moc"
