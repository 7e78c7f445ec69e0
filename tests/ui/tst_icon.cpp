#include "ui/icon.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

class TestIcon : public QObject {
    Q_OBJECT
private slots:
    void drawsInTheGivenColour();
    void unknownNameDrawsNothing();
};

void TestIcon::drawsInTheGivenColour()
{
    const QColor accent(0xB9, 0x6A, 0x3D);
    QSvgRenderer renderer(Icon::svg(QStringLiteral("check"), accent));
    QVERIFY(renderer.isValid());
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();

    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 255) {
                ++inked;
                QCOMPARE(pixel, accent);
            }
        }
    }
    QVERIFY(inked > 20);
}

void TestIcon::unknownNameDrawsNothing()
{
    QVERIFY(Icon::svg(QStringLiteral("no-such-icon"), Qt::red).isEmpty());
}

QTEST_MAIN(TestIcon)
#include "tst_icon.moc"
