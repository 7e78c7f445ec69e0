#include "l10n/app_text.h"
#include "ui/format/device_labels.h"
#include "ui/format/speed_duration.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

Device device(const QString &uuid, std::optional<QDateTime> lastSeen = std::nullopt)
{
    Device d;
    d.uuid = uuid;
    d.lastSeen = std::move(lastSeen);
    return d;
}

const QDateTime now = QDateTime::fromString(QStringLiteral("2024-05-01T12:00:00Z"), Qt::ISODate);

} // namespace

class TestFormat : public QObject {
    Q_OBJECT
private slots:
    void speed_data();
    void speed();
    void duration_data();
    void duration();
    void relative_data();
    void relative();
    void deviceNames_data();
    void deviceNames();
    void statusLine();
    void leastRecentlyUsed_data();
    void leastRecentlyUsed();
};

void TestFormat::speed_data()
{
    QTest::addColumn<std::optional<double>>("input");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unit");
    const auto row = [](const char *name, std::optional<double> input, const char *value,
                        const char *unit) {
        QTest::newRow(name) << input << QString::fromUtf8(value) << QString::fromUtf8(unit);
    };
    row("none", std::nullopt, "—", "KB/s");
    row("zero", 0.0, "0", "B/s");
    row("512", 512.0, "512", "B/s");
    row("half rounds up", 2.5, "3", "B/s");
    row("just under a KB", 1023.4, "1023", "B/s");
    row("1024", 1024.0, "1.0", "KB/s");
    row("1536", 1536.0, "1.5", "KB/s");
    row("just under a MB", 1048575.0, "1024.0", "KB/s");
    row("1 MB", 1048576.0, "1.0", "MB/s");
    row("12.3 MB", 12.3 * 1048576, "12.3", "MB/s");
    row("1 GB", 1073741824.0, "1.00", "GB/s");
    row("2.5 GB", 2.5 * 1073741824, "2.50", "GB/s");
    row("negative reads zero", -40.0, "0", "B/s");
    row("not a number", std::nan(""), "—", "KB/s");
    row("infinite", std::numeric_limits<double>::infinity(), "—", "KB/s");
}

void TestFormat::speed()
{
    QFETCH(std::optional<double>, input);
    QFETCH(QString, value);
    QFETCH(QString, unit);
    QCOMPARE(formatSpeed(input), (SpeedText{value, unit}));
}

void TestFormat::duration_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("00:00:00");
    QTest::newRow("part of a second") << qint64(999) << QStringLiteral("00:00:00");
    QTest::newRow("3725 s") << qint64(3725000) << QStringLiteral("01:02:05");
    QTest::newRow("59:59") << qint64(3599000) << QStringLiteral("00:59:59");
    QTest::newRow("100 h") << qint64(360000000) << QStringLiteral("100:00:00");
    QTest::newRow("negative") << qint64(-5000) << QStringLiteral("00:00:00");
}

void TestFormat::duration()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(formatDuration(std::chrono::milliseconds(ms)), text);
}

void TestFormat::relative_data()
{
    QTest::addColumn<qint64>("agoSeconds");
    QTest::addColumn<QString>("zh");
    QTest::addColumn<QString>("en");
    QTest::newRow("30 s") << qint64(30) << QStringLiteral("刚刚") << QStringLiteral("just now");
    QTest::newRow("future") << qint64(-300) << QStringLiteral("刚刚") << QStringLiteral("just now");
    QTest::newRow("1 min") << qint64(60) << QStringLiteral("1 分钟前")
                           << QStringLiteral("1 min ago");
    QTest::newRow("59 min 59") << qint64(3599) << QStringLiteral("59 分钟前")
                               << QStringLiteral("59 min ago");
    QTest::newRow("90 min") << qint64(5400) << QStringLiteral("1 小时前")
                            << QStringLiteral("1h ago");
    QTest::newRow("23 h 59") << qint64(86399) << QStringLiteral("23 小时前")
                             << QStringLiteral("23h ago");
    QTest::newRow("24 h") << qint64(86400) << QStringLiteral("1 天前") << QStringLiteral("1d ago");
    QTest::newRow("25 h") << qint64(90000) << QStringLiteral("1 天前") << QStringLiteral("1d ago");
    QTest::newRow("49 h") << qint64(176400) << QStringLiteral("2 天前") << QStringLiteral("2d ago");
}

void TestFormat::relative()
{
    QFETCH(qint64, agoSeconds);
    QFETCH(QString, zh);
    QFETCH(QString, en);
    const QDateTime moment = now.addSecs(-agoSeconds);
    QCOMPARE(relativeTime(moment, now, AppText::of(AppLang::zh)), zh);
    QCOMPARE(relativeTime(moment, now, AppText::of(AppLang::en)), en);
}

void TestFormat::deviceNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("icon");
    QTest::newRow("named") << QStringLiteral("Mei's phone") << QStringLiteral("ios")
                           << QStringLiteral("Mei's phone") << QStringLiteral("smartphone");
    QTest::newRow("linux") << QString() << QStringLiteral("linux") << QStringLiteral("Linux")
                           << QStringLiteral("desktop");
    QTest::newRow("mac") << QString() << QStringLiteral(" MacOS ") << QStringLiteral("macOS")
                         << QStringLiteral("laptop");
    QTest::newRow("android") << QString() << QStringLiteral("android") << QStringLiteral("Android")
                             << QStringLiteral("smartphone");
    QTest::newRow("windows") << QString() << QStringLiteral("windows") << QStringLiteral("Windows")
                             << QStringLiteral("desktop");
    QTest::newRow("unrecognised") << QString() << QStringLiteral("ipados") << QStringLiteral("—")
                                  << QStringLiteral("devices");
    QTest::newRow("control characters")
        << QStringLiteral("a\nb\x1b[2J") << QStringLiteral("ios") << QStringLiteral("a b [2J")
        << QStringLiteral("smartphone");
}

void TestFormat::deviceNames()
{
    QFETCH(QString, name);
    QFETCH(QString, platform);
    QFETCH(QString, shown);
    QFETCH(QString, icon);
    Device d;
    d.name = name;
    d.platform = platform;
    QCOMPARE(deviceDisplayName(d), shown);
    QCOMPARE(devicePlatformIcon(d.platformKind()), icon);
}

void TestFormat::statusLine()
{
    const AppText &zh = AppText::of(AppLang::zh);
    const AppText &en = AppText::of(AppLang::en);
    Device d = device(QStringLiteral("a"), now.addSecs(-120));
    QCOMPARE(deviceStatusLine(d, now, zh), QStringLiteral("最后在线 2 分钟前"));
    QCOMPARE(deviceStatusLine(d, now, en), QStringLiteral("Last online 2 min ago"));
    d.online = true;
    QCOMPARE(deviceStatusLine(d, now, zh), QStringLiteral("在线"));
    QCOMPARE(deviceStatusLine(d, now, en), QStringLiteral("Online"));
    const Device never = device(QStringLiteral("b"));
    QCOMPARE(deviceStatusLine(never, now, zh), QStringLiteral("离线"));
    QCOMPARE(deviceStatusLine(never, now, en), QStringLiteral("Offline"));
}

void TestFormat::leastRecentlyUsed_data()
{
    QTest::addColumn<QList<Device>>("devices");
    QTest::addColumn<std::optional<QString>>("oldest");
    const QString self = QStringLiteral("self");
    QTest::newRow("only this device") << QList{device(self)} << std::optional<QString>();
    QTest::newRow("never seen first") << QList{device(QStringLiteral("a"), now.addDays(-30)),
                                               device(self), device(QStringLiteral("b"))}
                                      << std::optional(QStringLiteral("b"));
    QTest::newRow("oldest sighting")
        << QList{device(self, now.addDays(-90)), device(QStringLiteral("a"), now.addDays(-1)),
                 device(QStringLiteral("b"), now.addDays(-3)),
                 device(QStringLiteral("c"), now.addSecs(-5))}
        << std::optional(QStringLiteral("b"));
    QTest::newRow("equals keep list order")
        << QList{device(QStringLiteral("a"), now), device(QStringLiteral("b"), now)}
        << std::optional(QStringLiteral("a"));
}

void TestFormat::leastRecentlyUsed()
{
    QFETCH(QList<Device>, devices);
    QFETCH(std::optional<QString>, oldest);
    QCOMPARE(::leastRecentlyUsed(devices, QStringLiteral("self")), oldest);
}

QTEST_GUILESS_MAIN(TestFormat)
#include "tst_format.moc"
