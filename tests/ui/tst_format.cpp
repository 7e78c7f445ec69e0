/*
 * Tests formatting helpers that turn numbers, device records and raw strings into display text:
 * transfer speeds with units, elapsed durations, platform icons, device status lines in Chinese
 * and English, the pick of the least recently used device, and replacement of control characters.
 * Each helper is called directly with fixed inputs. A fixed instant stands in for the current
 * time, so the relative-time and ordering cases do not depend on the real clock.
 */
#include "ui/connect/connect_format.h"
#include "ui/device_limit/device_tiles.h"
#include "util/display_text.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace std::chrono_literals;

// Registers std::optional<double> as a metatype so it can be a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Builds a device with only a uuid and an optional last-seen time; one built without the time has
// never been seen, which the status and ordering rows rely on.
Device device(const QString &uuid, std::optional<QDateTime> lastSeen = std::nullopt)
{
    Device d;
    d.uuid = uuid;
    d.lastSeen = std::move(lastSeen);
    return d;
}

// Every last-seen time below is an offset from this instant, so 120 seconds back reads as 2
// minutes ago.
const QDateTime now = QDateTime::fromString(QStringLiteral("2024-05-01T12:00:00Z"), Qt::ISODate);

} // namespace

class TestFormat : public QObject {
    Q_OBJECT
private slots:
    void speed_data();
    void speed();
    void duration_data();
    void duration();
    void platformIcons_data();
    void platformIcons();
    void statusLine();
    void leastRecentlyUsed_data();
    void leastRecentlyUsed();
    void controlCharactersBecomeBlanks();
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
    // Units step by powers of 1024. Below 1024 the value is rounded to whole B/s: 2.5 gives 3,
    // 1023.4 gives 1023. Up to 1048576 it shows one decimal in KB/s, so 1048575 reads 1024.0
    // rather than 1.0 MB/s. GB/s uses two decimals. Missing, NaN and infinite input all give a
    // dash with KB/s, and negative input gives 0 B/s.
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
    // Value and unit are compared together as one SpeedText; the extra parentheses stop the macro
    // from splitting the braced initializer at its comma.
    QCOMPARE(formatSpeed(input), (SpeedText{value, unit}));
}

void TestFormat::duration_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    // Durations are cut to whole seconds, so 999 ms reads as zero. Hours are not capped at 24 or
    // at two digits: 360000000 ms is 100 hours. Negative input shows as zero.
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

void TestFormat::platformIcons_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("icon");
    QTest::newRow("ios") << QStringLiteral("ios") << QStringLiteral("smartphone");
    QTest::newRow("android") << QStringLiteral("android") << QStringLiteral("smartphone");
    QTest::newRow("windows") << QStringLiteral("windows") << QStringLiteral("monitor");
    QTest::newRow("linux") << QStringLiteral("linux") << QStringLiteral("monitor");
    // Wire names are matched after trimming and regardless of case, as " MacOS " shows; a name not
    // listed gets the combined icon.
    QTest::newRow("mac") << QStringLiteral(" MacOS ") << QStringLiteral("laptop");
    QTest::newRow("unrecognised") << QStringLiteral("ipados")
                                  << QStringLiteral("monitor-smartphone");
}

void TestFormat::platformIcons()
{
    QFETCH(QString, platform);
    QFETCH(QString, icon);
    QCOMPARE(DeviceTiles::platformIcon(DevicePlatforms::fromWire(platform)), icon);
}

void TestFormat::statusLine()
{
    const AppLang zh = AppLang::zh;
    const AppLang en = AppLang::en;
    // Offline and seen two minutes before now, so the line gives the relative age. Once online is
    // set it takes precedence over the last-seen time.
    Device d = device(QStringLiteral("a"), now.addSecs(-120));
    QCOMPARE(DeviceTiles::statusLine(d, now, zh), QStringLiteral("最后在线 2 分钟前"));
    QCOMPARE(DeviceTiles::statusLine(d, now, en), QStringLiteral("Last online 2 min ago"));
    d.online = true;
    QCOMPARE(DeviceTiles::statusLine(d, now, zh), QStringLiteral("在线"));
    QCOMPARE(DeviceTiles::statusLine(d, now, en), QStringLiteral("Online"));
    // Neither online nor ever seen reads as plain offline in both languages.
    const Device never = device(QStringLiteral("b"));
    QCOMPARE(DeviceTiles::statusLine(never, now, zh), QStringLiteral("离线"));
    QCOMPARE(DeviceTiles::statusLine(never, now, en), QStringLiteral("Offline"));
}

void TestFormat::leastRecentlyUsed_data()
{
    QTest::addColumn<QList<Device>>("devices");
    QTest::addColumn<std::optional<QString>>("oldest");
    const QString self = QStringLiteral("self");
    // The device passed as self is never picked, so a list holding only it yields nothing. A
    // never-seen device ranks older than any dated one. Among dated devices the earliest wins,
    // here b at 3 days because self at 90 is excluded. On a tie, the first in list order is kept.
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
    QCOMPARE(DeviceTiles::leastRecentlyUsed(devices, QStringLiteral("self")), oldest);
}

void TestFormat::controlCharactersBecomeBlanks()
{
    // Each control character (newline, escape, tab, NUL) becomes one space rather than being
    // dropped, so the 10-character input gives 10 characters. The printable "[2J" after the escape
    // stays, and non-Latin text passes through unchanged.
    QCOMPARE(withoutControls(QStringLiteral("a\nb\x1b[2J\tc\u0000")), QStringLiteral("a b [2J c "));
    QCOMPARE(withoutControls(QStringLiteral("东京 · Tokyo")), QStringLiteral("东京 · Tokyo"));
}

QTEST_GUILESS_MAIN(TestFormat)
#include "tst_format.moc"
