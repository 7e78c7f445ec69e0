/*
 * Tests checkBaseUrl, which validates a base URL given under a named setting. Also tests
 * readDeploymentSettings, which reads each setting through a lookup function passed in place of
 * the real environment. A check is ok exactly when its url is set; otherwise the url is empty and
 * the error starts with the setting name and a space.
 */
#include "platform/deployment_settings.h"

#include <QTest>

class TestDeploymentSettings : public QObject {
    Q_OBJECT

private slots:
    void checkBaseUrl_data();
    void checkBaseUrl();
    void environmentOverrides();
};

void TestDeploymentSettings::checkBaseUrl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");
    QTest::newRow("https") << QStringLiteral("https://api.example.com")
                           << QStringLiteral("https://api.example.com");
    QTest::newRow("trailing slash")
        << QStringLiteral("https://api.example.com/") << QStringLiteral("https://api.example.com");
    QTest::newRow("http loopback")
        << QStringLiteral("http://127.0.0.1:8080") << QStringLiteral("http://127.0.0.1:8080");
    QTest::newRow("http localhost")
        << QStringLiteral("http://localhost:1") << QStringLiteral("http://localhost:1");
    QTest::newRow("http ipv6 loopback")
        << QStringLiteral("http://[::1]:9") << QStringLiteral("http://[::1]:9");
    QTest::newRow("http remote") << QStringLiteral("http://api.example.com") << QString();
    QTest::newRow("http private range") << QStringLiteral("http://192.168.1.2") << QString();
    QTest::newRow("loopback-looking name")
        << QStringLiteral("http://127.0.0.1.example.com") << QString();
    QTest::newRow("ftp") << QStringLiteral("ftp://api.example.com") << QString();
    QTest::newRow("path") << QStringLiteral("https://api.example.com/v1") << QString();
    QTest::newRow("user") << QStringLiteral("https://u:p@api.example.com") << QString();
    QTest::newRow("no host") << QStringLiteral("api.example.com") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestDeploymentSettings::checkBaseUrl()
{
    QFETCH(QString, text);
    QFETCH(QString, url);
    const BaseUrlCheck check = ::checkBaseUrl(QStringLiteral("VELQUIN_API_BASE_URL"), text);
    QCOMPARE(check.ok(), !url.isEmpty());
    QCOMPARE(check.url.toString(), url);
    if (!check.ok())
        QVERIFY(check.error.startsWith(QLatin1String("VELQUIN_API_BASE_URL ")));
}

void TestDeploymentSettings::environmentOverrides()
{
    // Every variable looks up a loopback http address except the web base URL, which gets a
    // private-range http address, so the error must name that variable.
    const auto environment = [](const char *name) -> std::optional<QString> {
        if (qstrcmp(name, "VELQUIN_WEB_BASE_URL") == 0)
            return QStringLiteral("http://10.0.0.1");
        return QStringLiteral("http://127.0.0.1:5");
    };
    const DeploymentSettingsResult result = readDeploymentSettings(environment);
    QVERIFY(result.error.contains(QLatin1String("VELQUIN_WEB_BASE_URL")));
    // A lookup that finds nothing falls back to built-in settings, which must be valid and use
    // https for the API.
    const DeploymentSettingsResult builtIn =
        readDeploymentSettings([](const char *) { return std::optional<QString>(); });
    QVERIFY(builtIn.error.isEmpty());
    QCOMPARE(builtIn.settings.apiBaseUrl.scheme(), QStringLiteral("https"));
}

QTEST_GUILESS_MAIN(TestDeploymentSettings)
#include "tst_deployment_settings.moc"
