/*
 * Covers UpdateChecker and the launch of the web user center against a fake backend. _isNewer is
 * tested directly on pairs of version strings. check() runs through ClientFixture with canned
 * /version answers and is compared with the expected optional AppUpdateInfo, where statuses other
 * than 200, a non-JSON body or a wrongly typed field give nothing. A separate checker built with a
 * 50 ms limit shows that a slow answer also gives nothing. openWebUserCenter runs with a recording
 * URL opener to check which single URL it opens for each web-ticket answer.
 */
#include "client_fixture.h"
#include "recording_url_opener.h"
#include "services/api_client.h"
#include "services/update_checker.h"
#include "services/web_launch.h"

using namespace std::chrono_literals;

class TestUpdateCheck : public QObject {
    Q_OBJECT

private slots:
    void isNewer_data();
    void isNewer();
    void check_data();
    void check();
    void slowServerGivesNothing();
    void webUserCenter_data();
    void webUserCenter();
};

void TestUpdateCheck::isNewer_data()
{
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("local");
    QTest::addColumn<bool>("newer");
    // 1.2.10 beats 1.2.9, so parts compare as numbers, not as text where "10" sorts before "9".
    QTest::newRow("patch") << QStringLiteral("1.2.10") << QStringLiteral("1.2.9") << true;
    // A missing third part still loses to a higher second part: 1.3 > 1.2.9.
    QTest::newRow("two parts") << QStringLiteral("1.3") << QStringLiteral("1.2.9") << true;
    // A suffix, a v prefix or a fourth part never counts as newer, even where the digits alone
    // would be higher.
    QTest::newRow("suffix") << QStringLiteral("1.2.3-beta") << QStringLiteral("1.2.3") << false;
    QTest::newRow("v prefix") << QStringLiteral("v1.3.0") << QStringLiteral("1.2.0") << false;
    QTest::newRow("fourth part") << QStringLiteral("1.2.3.9") << QStringLiteral("1.2.3") << false;
    QTest::newRow("older") << QStringLiteral("1.1.9") << QStringLiteral("1.2.0") << false;
    // 2.0.0 against 2 is not newer, so missing trailing parts compare like zeros.
    QTest::newRow("equal") << QStringLiteral("2.0.0") << QStringLiteral("2") << false;
}

void TestUpdateCheck::isNewer()
{
    QFETCH(QString, remote);
    QFETCH(QString, local);
    QFETCH(bool, newer);
    QCOMPARE(UpdateChecker::_isNewer(remote, local), newer);
}

void TestUpdateCheck::check_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<std::optional<AppUpdateInfo>>("info");
    // linux is null and n is a number; the expected info maps them to an empty string and "1".
    const QByteArray full =
        R"({"version":"1.3.0","force_update":true,"release_notes":"n","build_number":7,
            "download_urls":{"macos":"https://d/m","linux":null,"n":1}})";
    AppUpdateInfo expected{QStringLiteral("1.3.0"),
                           true,
                           QStringLiteral("n"),
                           {{QStringLiteral("macos"), QStringLiteral("https://d/m")},
                            {QStringLiteral("linux"), QString()},
                            {QStringLiteral("n"), QStringLiteral("1")}},
                           true};
    QTest::newRow("newer") << 200 << full << std::optional<AppUpdateInfo>(expected);
    // An empty object still parses and gives a default-constructed info.
    QTest::newRow("defaults") << 200 << QByteArray("{}")
                              << std::optional<AppUpdateInfo>(AppUpdateInfo{});
    QTest::newRow("204") << 204 << QByteArray() << std::optional<AppUpdateInfo>();
    QTest::newRow("304") << 304 << QByteArray() << std::optional<AppUpdateInfo>();
    // A 500 gives nothing even with a valid body.
    QTest::newRow("500") << 500 << full << std::optional<AppUpdateInfo>();
    QTest::newRow("not json") << 200 << QByteArray("<html/>") << std::optional<AppUpdateInfo>();
    // A field of the wrong JSON type rejects the whole answer instead of falling back to its
    // default.
    QTest::newRow("text force") << 200 << QByteArray(R"({"force_update":"yes"})")
                                << std::optional<AppUpdateInfo>();
    QTest::newRow("text build") << 200 << QByteArray(R"({"build_number":"7"})")
                                << std::optional<AppUpdateInfo>();
}

void TestUpdateCheck::check()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(std::optional<AppUpdateInfo>, info);
    ClientFixture fixture(QStringLiteral("t"));
    // The fixture is signed in with token "t", so the check after the comparison shows /version is
    // requested without an authorization header.
    fixture.backend.answer("GET", QStringLiteral("/version"),
                           FakeAnswer::text(status, body, "application/json"));
    QCOMPARE(awaitTask(fixture.providers->updateCheckerProvider()->check()), info);
    QVERIFY(!fixture.backend.requests().constLast().headers.contains("authorization"));
    // platformDownloadUrl is expected to pick the macos entry from the full answer and nothing
    // from the empty map of the defaults row.
    if (info)
        QCOMPARE(platformDownloadUrl(info->downloadUrls),
                 info->downloadUrls.isEmpty() ? std::nullopt
                                              : std::optional(QStringLiteral("https://d/m")));
}

void TestUpdateCheck::slowServerGivesNothing()
{
    FakeBackend backend;
    FakeAnswer slow = FakeAnswer::json(200, {{QStringLiteral("version"), QStringLiteral("9.0.0")}});
    // 9.0.0 would be newer than 1.0.0, so the nullopt can only come from the 50 ms limit running
    // out long before the 8 s delay.
    slow.delay = 8s;
    backend.answer("GET", QStringLiteral("/version"), slow);
    UpdateChecker checker(backend.baseUrl(), QStringLiteral("1.0.0"), 50ms);
    QCOMPARE(awaitTask(checker.check()), std::nullopt);
}

void TestUpdateCheck::webUserCenter_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QByteArray>("ticketBody");
    QTest::addColumn<QString>("target");
    // The ticket goes into the t parameter and the root path into redirect, both percent-encoded.
    QTest::newRow("ticket") << QStringLiteral("t") << QByteArray(R"({"ticket":"T1"})")
                            << QStringLiteral("https://web.test/sso?t=T1&redirect=%2F");
    // A ticket containing & and = is encoded whole, so it cannot add a second redirect parameter
    // to the query.
    QTest::newRow("ticket needing encoding")
        << QStringLiteral("t") << QByteArray(R"({"ticket":"a&redirect=https://evil"})")
        << QStringLiteral("https://web.test/sso?t=a%26redirect%3Dhttps%3A%2F%2Fevil&redirect=%2F");
    // An empty or non-string ticket falls back to opening the bare web base URL.
    QTest::newRow("empty ticket") << QStringLiteral("t") << QByteArray(R"({"ticket":""})")
                                  << QStringLiteral("https://web.test/");
    QTest::newRow("number ticket") << QStringLiteral("t") << QByteArray(R"({"ticket":5})")
                                   << QStringLiteral("https://web.test/");
    // Signed out means an empty token and a 401 from the ticket endpoint; the base URL is still
    // opened.
    QTest::newRow("signed out") << QString() << QByteArray() << QStringLiteral("https://web.test/");
}

void TestUpdateCheck::webUserCenter()
{
    QFETCH(QString, token);
    QFETCH(QByteArray, ticketBody);
    QFETCH(QString, target);
    ClientFixture fixture(token);
    if (!token.isEmpty())
        fixture.backend.answer("POST", QStringLiteral("/v1/auth/web-ticket"),
                               FakeAnswer::text(200, ticketBody, "application/json"));
    else
        fixture.backend.answer("POST", QStringLiteral("/v1/auth/web-ticket"),
                               FakeAnswer::json(401, {}));
    RecordingUrlOpener &opener = fixture.test.urlOpener;
    awaitTask(openWebUserCenter(fixture.providers->apiClientProvider(),
                                fixture.providers->platform().webBaseUrl.toString(),
                                fixture.providers->platform().urlOpener));
    // In every row, signed out included, exactly one URL is opened and the ticket endpoint is hit
    // exactly once.
    QCOMPARE(opener.opened.size(), 1);
    QCOMPARE(opener.opened.constFirst().toString(QUrl::FullyEncoded), target);
    QCOMPARE(fixture.backend.hits("POST", QStringLiteral("/v1/auth/web-ticket")), 1);
}

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_update_check.moc"
