#include "ui/controls/glow_disc.h"

#include <QPainter>
#include <QTest>

class TestGlowDisc : public QObject {
    Q_OBJECT
private slots:
    void stretchedPictureMatchesTheFullOne_data();
    void stretchedPictureMatchesTheFullOne();
};

void TestGlowDisc::stretchedPictureMatchesTheFullOne_data()
{
    QTest::addColumn<GlowShape>("shape");
    QTest::addColumn<QColor>("color");
    // The picture has at most this share of the full one's pixels.
    QTest::addColumn<double>("pixelShare");
    QTest::addColumn<QSGTexture::Filtering>("filtering");
    const auto nearest = QSGTexture::Nearest;
    QTest::newRow("sign-in glow") << GlowShape{360, 120, 0, 0} << QColor(185, 106, 61, 41) << 0.1
                                  << nearest;
    QTest::newRow("strong wide glow")
        << GlowShape{360, 120, 0, 0} << QColor(185, 106, 61, 200) << 0.1 << QSGTexture::Linear;
    QTest::newRow("button shadow")
        << GlowShape{176, 14, 0, 4} << QColor(0x2D, 0x1E, 0x14, 0x14) << 1.0 << nearest;
    QTest::newRow("connecting glow")
        << GlowShape{176, 24, 9, 0} << QColor(185, 106, 61, 46) << 1.0 << nearest;
    QTest::newRow("lifted shadow")
        << GlowShape{176, 32, 0, 12} << QColor(0x2D, 0x1E, 0x14, 0x1F) << 1.0 << nearest;
}

// The renderer stretches the small picture over the item, smoothed or not as
// the glow asks; what it shows must be the glow painted at full size, to
// within a grey level or two.
void TestGlowDisc::stretchedPictureMatchesTheFullOne()
{
    QFETCH(GlowShape, shape);
    QFETCH(QColor, color);
    QFETCH(double, pixelShare);
    QFETCH(QSGTexture::Filtering, filtering);
    const qreal side = shape.diameter + 2 * shape.reach();
    const QSizeF size(side, side);
    const QImage full = paintGlow(size, shape, color, 1);
    const QImage small = paintGlow(size, shape, color, glowScale(shape));
    QVERIFY(small.width() * small.height() <= pixelShare * full.width() * full.height());

    QImage stretched(full.size(), QImage::Format_ARGB32_Premultiplied);
    stretched.fill(Qt::transparent);
    QPainter painter(&stretched);
    QCOMPARE(glowFiltering(shape, color), filtering);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, filtering == QSGTexture::Linear);
    painter.drawImage(QRectF(QPointF(), size), small);
    painter.end();

    int worst = 0;
    for (int y = 0; y < full.height(); ++y) {
        for (int x = 0; x < full.width(); ++x)
            worst =
                std::max(worst, std::abs(qAlpha(full.pixel(x, y)) - qAlpha(stretched.pixel(x, y))));
    }
    QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
    // Full colour at the disc's centre, nothing at the item's corners.
    const QPoint centre(full.width() / 2, int(full.height() / 2 + shape.yOffset));
    QCOMPARE(qAlpha(full.pixel(centre)), color.alpha());
    // Half the colour at the disc's (spread) edge, halfway through the fade.
    const QPoint edge = centre + QPoint(int(shape.diameter / 2 + shape.spread), 0);
    QVERIFY(std::abs(qAlpha(full.pixel(edge)) - color.alpha() / 2) <= 2);
    QCOMPARE(qAlpha(stretched.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(stretched.pixel(full.width() - 1, full.height() - 1)), 0);
}

QTEST_MAIN(TestGlowDisc)
#include "tst_glow_disc.moc"
