#include "platform/settings_preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

// The preferences in QSettings' own file, in a folder of the test's.
class TestSettingsPreferences : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(_home.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("VelquinTest"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, _home.path());
    }

    void init()
    {
        // A file of its own for each case: QSettings caches what it read.
        QCoreApplication::setApplicationName(QString::fromLatin1(QTest::currentTestFunction()));
    }

    void writesReachTheFile()
    {
        SettingsPreferences preferences;
        QVERIFY(preferences.setBool(QStringLiteral("set_autostart"), false));
        QVERIFY(preferences.setText(QStringLiteral("selected_node_code"), QStringLiteral("JP")));
        QCOMPARE(preferences.boolValue(QStringLiteral("set_autostart")), false);
        QCOMPARE(preferences.textValue(QStringLiteral("selected_node_code")), QStringLiteral("JP"));
        // Written through before the call returned, not at some later sync.
        QSettings file(QSettings().fileName(), QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("set_autostart")).toString(), QStringLiteral("false"));
        QCOMPARE(file.value(QStringLiteral("selected_node_code")).toString(), QStringLiteral("JP"));
    }

    // A file that cannot be written (a folder stands in its place, which
    // stops root too) fails each write, and a later write that the file
    // takes succeeds again: the failure is not kept for good.
    void aWriteTheFileDoesNotTakeFails()
    {
        const QString path = QSettings().fileName();
        QVERIFY(QDir().mkpath(path));
        SettingsPreferences preferences;
        QVERIFY(!preferences.setBool(QStringLiteral("set_kill_switch"), false));
        QVERIFY(!preferences.setText(QStringLiteral("selected_node_code"), QStringLiteral("JP")));
        QVERIFY(QDir(path).removeRecursively());
        QVERIFY(preferences.setBool(QStringLiteral("set_kill_switch"), true));
        QVERIFY(QFileInfo(path).isFile());
    }

    // What the store says (the session's presence, the settings) is the
    // user's alone, also when an earlier run left it open to everyone.
    void storeIsTheUsersAlone()
    {
        const QString file = QSettings().fileName();
        const QString folder = QFileInfo(file).absolutePath();
        {
            SettingsPreferences preferences;
            QVERIFY(preferences.setBool(QStringLiteral("set_kill_switch"), false));
        }
        QCOMPARE(modeOf(folder), mode_t(0700));
        QCOMPARE(modeOf(file), mode_t(0600));

        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0644), 0);
        SettingsPreferences preferences;
        QCOMPARE(modeOf(folder), mode_t(0700));
        QCOMPARE(modeOf(file), mode_t(0600));
        QCOMPARE(preferences.boolValue(QStringLiteral("set_kill_switch")), false);
        // Rewriting the file keeps it closed.
        QVERIFY(preferences.setText(QStringLiteral("selected_node_code"), QStringLiteral("JP")));
        QCOMPARE(modeOf(file), mode_t(0600));
    }

private:
    static mode_t modeOf(const QString &path)
    {
        struct stat info {};
        ::lstat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 07777;
    }

    QTemporaryDir _home;
};

QTEST_GUILESS_MAIN(TestSettingsPreferences)
#include "tst_settings_preferences.moc"
