/*
 * Tests for ToastCenter, a list model of on-screen messages that each expire a fixed time after
 * they were shown. Toasts are read back through TextRole; removals are observed through
 * rowsAboutToBeRemoved, while the rows still exist. It also checks that control characters are
 * replaced before text is stored or signalled, and the static width and left-position helpers.
 */
#include "ui/controls/toast_center.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

class TestToastCenter : public QObject {
    Q_OBJECT
private slots:
    void overlappingToastsEachLiveTheirOwnTime();
    void controlCharactersNeverReachTheScreen();
    void placement_data();
    void placement();
};

namespace {

// Reads the text of each row in model order, which is the order shown.
QStringList texts(const ToastCenter &center)
{
    QStringList shown;
    for (int row = 0; row < center.rowCount(); ++row)
        shown << center.index(row).data(ToastCenter::TextRole).toString();
    return shown;
}

} // namespace

void TestToastCenter::overlappingToastsEachLiveTheirOwnTime()
{
    // Each toast lives one second from its own show() call.
    ToastCenter center(1s);
    QStringList removed;
    // The slot reads the row at rowsAboutToBeRemoved because after removal the index is gone.
    connect(&center, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [&](const QModelIndex &, int first, int) {
                removed << center.index(first).data(ToastCenter::TextRole).toString();
            });

    center.show(QStringLiteral("first"));
    QTest::qWait(200);
    center.show(QStringLiteral("second"));
    center.show(QStringLiteral("second"));
    // No queue and no de-duplication: all three are up, the latest last.
    QCOMPARE(texts(center), (QStringList{QStringLiteral("first"), QStringLiteral("second"),
                                         QStringLiteral("second")}));

    // "first" expires near 1 s, about 200 ms before both "second" toasts, which expire near 1.2 s.
    QTRY_COMPARE(removed.size(), 1);
    QCOMPARE(removed, QStringList{QStringLiteral("first")});
    QCOMPARE(texts(center), (QStringList{QStringLiteral("second"), QStringLiteral("second")}));
    QTRY_COMPARE(center.rowCount(), 0);
    QCOMPARE(removed, (QStringList{QStringLiteral("first"), QStringLiteral("second"),
                                   QStringLiteral("second")}));
}

void TestToastCenter::controlCharactersNeverReachTheScreen()
{
    ToastCenter center(1s);
    QSignalSpy shown(&center, &ToastCenter::shown);
    center.show(QStringLiteral("设备\x1b[31m已移除\u0085\n"));
    // ESC, U+0085 and the newline each become a space, and printable text such as "[31m" is kept,
    // so two spaces end the string.
    QCOMPARE(texts(center), QStringList{QStringLiteral("设备 [31m已移除  ")});
    QCOMPARE(shown.takeFirst().at(0).toString(), QStringLiteral("设备 [31m已移除  "));
}

void TestToastCenter::placement_data()
{
    QTest::addColumn<qreal>("window");
    QTest::addColumn<qreal>("inset");
    QTest::addColumn<qreal>("toast");
    QTest::addColumn<qreal>("maxWidth");
    QTest::addColumn<qreal>("left");

    // In each row, maxWidth is 0.8 times (window minus inset) and left is inset plus half of
    // (window minus inset minus toast): 920 and 204 give 0.8 × 716 = 572.8 and 204 + (716 − 300) /
    // 2 = 412.
    QTest::newRow("mobile: centred on the whole width") << 390.0 << 0.0 << 200.0 << 312.0 << 95.0;
    QTest::newRow("desktop: centred right of the sidebar")
        << 920.0 << 204.0 << 300.0 << 572.8 << 412.0;
    // Here maxWidth clamps at 0 rather than going negative, while left is still computed as 204 +
    // (150 − 204) / 2 = 177.
    QTest::newRow("window narrower than the sidebar") << 150.0 << 204.0 << 0.0 << 0.0 << 177.0;
}

void TestToastCenter::placement()
{
    QFETCH(qreal, window);
    QFETCH(qreal, inset);
    QFETCH(qreal, toast);
    QFETCH(qreal, maxWidth);
    QFETCH(qreal, left);
    QCOMPARE(ToastCenter::maxWidth(window, inset), maxWidth);
    QCOMPARE(ToastCenter::left(window, inset, toast), left);
}

QTEST_GUILESS_MAIN(TestToastCenter)
#include "tst_toast_center.moc"
