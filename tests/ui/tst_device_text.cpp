/*
 * Table tests for DeviceText. relativeTime is checked in English and Chinese at fixed points
 * either side of the minute, hour and day boundaries. displayName and isComputer are checked for
 * named devices, known platforms written loosely and an unknown platform. A missing last-seen time
 * must read as never signed in.
 */
#include "ui/account/device_text.h"

#include <QTest>

class TestDeviceText : public QObject {
    Q_OBJECT
private slots:
    void relativeTime_data();
    void relativeTime();
    void namesAndIcons_data();
    void namesAndIcons();
};

void TestDeviceText::relativeTime_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("en");
    QTest::addColumn<QString>("zh");
    // Under a minute is "just now".
    QTest::newRow("30 s") << 30LL << QStringLiteral("just now") << QStringLiteral("刚刚");
    // A time 10 minutes in the future is also "just now".
    QTest::newRow("in the future")
        << -600LL << QStringLiteral("just now") << QStringLiteral("刚刚");
    QTest::newRow("1 min") << 60LL << QStringLiteral("1 min ago") << QStringLiteral("1 分钟前");
    QTest::newRow("59 min") << 59 * 60LL << QStringLiteral("59 min ago")
                            << QStringLiteral("59 分钟前");
    QTest::newRow("60 min") << 60 * 60LL << QStringLiteral("1h ago") << QStringLiteral("1 小时前");
    // Values round down: 90 minutes is still "1h ago", and 25 hours is still "1d ago".
    QTest::newRow("90 min") << 90 * 60LL << QStringLiteral("1h ago") << QStringLiteral("1 小时前");
    QTest::newRow("23 h 59 min") << (23 * 60 + 59) * 60LL << QStringLiteral("23h ago")
                                 << QStringLiteral("23 小时前");
    // A full 24 hours switches from hours to days.
    QTest::newRow("24 h") << 24 * 3600LL << QStringLiteral("1d ago") << QStringLiteral("1 天前");
    QTest::newRow("25 h") << 25 * 3600LL << QStringLiteral("1d ago") << QStringLiteral("1 天前");
    QTest::newRow("9 days") << 9 * 24 * 3600LL << QStringLiteral("9d ago")
                            << QStringLiteral("9 天前");
}

void TestDeviceText::relativeTime()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, en);
    QFETCH(QString, zh);
    // A fixed "now" keeps the expected text independent of the clock.
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    const QDateTime then = now.addSecs(-secondsAgo);
    QCOMPARE(DeviceText::relativeTime(then, now, AppLang::en), en);
    QCOMPARE(DeviceText::relativeTime(then, now, AppLang::zh), zh);
}

void TestDeviceText::namesAndIcons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("computer");
    QTest::newRow("named phone") << QStringLiteral("Anna's phone") << QStringLiteral("ios")
                                 << QStringLiteral("Anna's phone") << false;
    // With no name the platform is shown; surrounding spaces and letter case of the platform are
    // ignored.
    QTest::newRow("unnamed mac, loose case")
        << QString() << QStringLiteral("  MacOS ") << QStringLiteral("macOS") << true;
    QTest::newRow("unnamed linux")
        << QString() << QStringLiteral("linux") << QStringLiteral("Linux") << true;
    // An unknown platform with no name shows a dash and counts as not a computer.
    QTest::newRow("unknown platform")
        << QString() << QStringLiteral("beos") << QStringLiteral("—") << false;
}

void TestDeviceText::namesAndIcons()
{
    QFETCH(QString, name);
    QFETCH(QString, platform);
    QFETCH(QString, shown);
    QFETCH(bool, computer);
    Device device;
    device.name = name;
    device.platform = platform;
    QCOMPARE(DeviceText::displayName(device), shown);
    QCOMPARE(DeviceText::isComputer(device.platformKind()), computer);
    // Without a last-seen time the Chinese text reads as never logged in.
    QCOMPARE(DeviceText::relativeTime(std::nullopt, QDateTime::currentDateTimeUtc(), AppLang::zh),
             QStringLiteral("从未登录"));
}

QTEST_GUILESS_MAIN(TestDeviceText)
#include "tst_device_text.moc"
