/*
 * Tests XdgLoginItem, which writes and removes a desktop entry in the autostart directory of the
 * XDG config home, using a temporary home directory. Before each test, init points HOME and
 * XDG_CONFIG_HOME into that directory, so entries land there. Tests cover writing and removing an
 * entry, falling back to HOME when the config home is unset or relative, how execValue quotes and
 * escapes the launcher path, paths it refuses, and makeSystemLoginItem with the built launcher.
 */
#include "platform/linux/xdg_login_item.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns an empty string when the file cannot be opened, which no content check accepts.
QString read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestXdgLoginItem : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(_home.isValid());
        qputenv("HOME", QFile::encodeName(_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(_home.filePath(QStringLiteral("config"))));
    }

    void entryIsWrittenAndRemoved()
    {
        // The space in the path checks that Exec keeps it whole inside quotes.
        const QString launcher = QStringLiteral("/opt/velquin app/velquin-launchling");
        XdgLoginItem item(QStringLiteral("Velquin"), launcher);
        const QString dir = _home.filePath(QStringLiteral("config/autostart"));
        // The file name is the item name in lower case with a .desktop suffix.
        QCOMPARE(item.entryPath(), dir + QStringLiteral("/velquin.desktop"));
        QVERIFY(!item.isEnabled());

        QVERIFY(item.setEnabled(true));
        QVERIFY(item.isEnabled());
        const QStringList lines = read(item.entryPath()).split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
        QVERIFY(lines.contains(QStringLiteral("Type=Application")));
        QVERIFY(lines.contains(QStringLiteral("Name=Velquin")));
        QVERIFY(lines.contains(QStringLiteral("Exec=\"%1\"").arg(launcher)));
        // Written in one piece: no temporary file is left beside it.
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("velquin.desktop")});

        // Enabling again rewrites the same entry.
        QVERIFY(item.setEnabled(true));
        // Disabling removes the file, and disabling again with nothing there still succeeds.
        QVERIFY(item.setEnabled(false));
        QVERIFY(!QFileInfo::exists(item.entryPath()));
        QVERIFY(!item.isEnabled());
        QVERIFY(item.setEnabled(false));
    }

    void configHomeFallsBackToHome_data()
    {
        QTest::addColumn<QByteArray>("configHome");
        QTest::newRow("unset") << QByteArray();
        QTest::newRow("relative") << QByteArray("relative/config");
    }
    // In both rows the entry lands under .config in HOME, not in the relative directory.
    void configHomeFallsBackToHome()
    {
        QFETCH(QByteArray, configHome);
        if (configHome.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configHome);
        XdgLoginItem item(QStringLiteral("Velquin"), QStringLiteral("/usr/bin/velquin-launchling"));
        QVERIFY(item.setEnabled(true));
        QVERIFY(
            QFileInfo::exists(_home.filePath(QStringLiteral(".config/autostart/velquin.desktop"))));
    }

    void execValueIsQuotedAndEscaped_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        // Expected values are C strings: a double quote, dollar or backtick gets two backslashes
        // before it, a backslash becomes four, a percent sign is doubled, and non-Latin text is
        // unchanged.
        const auto row = [](const char *name, const char *path, const char *exec) {
            QTest::newRow(name) << QString::fromUtf8(path) << QString::fromUtf8(exec);
        };
        row("plain", "/usr/bin/velquin-launchling", "\"/usr/bin/velquin-launchling\"");
        row("space", "/opt/my apps/l", "\"/opt/my apps/l\"");
        row("double quote", "/opt/a\"b/l", "\"/opt/a\\\\\"b/l\"");
        row("dollar and backtick", "/opt/$x`y/l", "\"/opt/\\\\$x\\\\`y/l\"");
        row("backslash", "/opt/a\\b/l", "\"/opt/a\\\\\\\\b/l\"");
        row("percent", "/opt/100%/l", "\"/opt/100%%/l\"");
        row("non-latin", "/home/用户/l", "\"/home/用户/l\"");
    }
    void execValueIsQuotedAndEscaped()
    {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(XdgLoginItem::execValue(path), std::optional<QString>(exec));
    }

    void unusablePathIsRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("relative") << QStringLiteral("bin/velquin-launchling");
        QTest::newRow("newline") << QStringLiteral("/opt/a\nb/l");
        QTest::newRow("tab") << QStringLiteral("/opt/a\tb/l");
    }
    // A refused path makes execValue empty, and setEnabled then fails without writing an entry.
    void unusablePathIsRefused()
    {
        QFETCH(QString, path);
        QCOMPARE(XdgLoginItem::execValue(path), std::nullopt);
        XdgLoginItem item(QStringLiteral("Velquin"), path);
        QVERIFY(!item.setEnabled(true));
        QVERIFY(!item.isEnabled());
    }

    void systemItemStartsTheBuiltLauncher()
    {
        // The bin directory comes from the environment and must be set for this test to run.
        const QString binDir = qEnvironmentVariable("VELQUIN_BIN_DIR");
        QVERIFY(!binDir.isEmpty());
        const auto item = makeSystemLoginItem(QStringLiteral("Velquin"), binDir);
        QVERIFY(item->setEnabled(true));
        const QString launcher = binDir + QStringLiteral("/velquin-launchling");
        QVERIFY(QFileInfo(launcher).isExecutable());
        // Newlines on both sides make the match a whole Exec line.
        QVERIFY(read(_home.filePath(QStringLiteral("config/autostart/velquin.desktop")))
                    .contains(QStringLiteral("\nExec=\"%1\"\n").arg(launcher)));
    }

private:
    // Created once with the test object, so files written by earlier tests stay in it; only the
    // environment is set again before each test.
    QTemporaryDir _home;
};

QTEST_GUILESS_MAIN(TestXdgLoginItem)
#include "tst_xdg_login_item.moc"
