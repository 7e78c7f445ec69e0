/*
 * Tests that GnomeSystemProxy points GNOME's proxy settings at a local engine and later puts every
 * key back, judged through dconf on a private session bus. initTestCase sends GIO to that bus and
 * to the dconf backend before any setting is touched, and records a skip reason when the schemas,
 * the dconf backend or the gsettings tool are missing. init then skips or resets every proxy key
 * and removes the saved note before each test. readAll and set speak the same "schema key" names
 * and GVariant text, while storedValue reads through a separate gsettings process, so checks see
 * what other programs see. The cases cover an exact restore after one or two applies, a fresh
 * object standing in for a crashed one, edits the user made meanwhile, notes that must be refused,
 * and a system without the schemas.
 */
#include "platform/linux/gio_settings.h"
#include "platform/linux/gnome_system_proxy.h"
#include "private_bus.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <gio/gsettingsbackend.h>
#include <map>
#include <optional>
#include <sys/stat.h>

namespace {

// One key's state: its user value as text, or nothing when at its default.
using Settings = std::map<QString, std::optional<QString>>;
// A key to set, as "schema key" and GVariant text.
using Change = std::pair<QString, QString>;

// The endpoints of the first apply; the reconnected rows apply the second set on top, whose ports
// differ in both kinds, so the stored ports show which apply came last.
const ProxyEndpoints engine{QStringLiteral("127.0.0.1"), 10808, 10809};
const ProxyEndpoints reconnected{QStringLiteral("127.0.0.1"), 20808, 20809};

// A manual proxy with authentication and ignore-hosts already set by the user, used as the
// starting state that restore must bring back or must leave alone.
const QList<Change> ownManualProxy = {
    {QStringLiteral("org.gnome.system.proxy mode"), QStringLiteral("'manual'")},
    {QStringLiteral("org.gnome.system.proxy ignore-hosts"),
     QStringLiteral("['localhost', '10.0.0.0/8', '*.corp.example']")},
    {QStringLiteral("org.gnome.system.proxy.http host"), QStringLiteral("'proxy.example.org'")},
    {QStringLiteral("org.gnome.system.proxy.http port"), QStringLiteral("3128")},
    {QStringLiteral("org.gnome.system.proxy.http use-authentication"), QStringLiteral("true")},
    {QStringLiteral("org.gnome.system.proxy.http authentication-user"), QStringLiteral("'me'")},
    {QStringLiteral("org.gnome.system.proxy.https host"), QStringLiteral("'proxy.example.org'")},
    {QStringLiteral("org.gnome.system.proxy.https port"), QStringLiteral("3128")},
};

// The GSettings object of schema; the caller owns it.
GSettings *open(const QString &schemaId)
{
    // The schema must be installed; a null backend and path take GIO's default backend, which
    // initTestCase has made dconf.
    g_autoptr(GSettingsSchema) schema = installedSchema(schemaId);
    return g_settings_new_full(schema, nullptr, nullptr);
}

// Every key of every proxy schema, read afresh.
Settings readAll()
{
    // Keys are named "schema key", as in Change, so a name read here can be handed to set and
    // looked up in two results alike.
    Settings all;
    for (const QString &id : gnomeProxySchemaIds()) {
        g_autoptr(GSettingsSchema) schema = installedSchema(id);
        g_autoptr(GSettings) settings = open(id);
        g_auto(GStrv) keys = g_settings_schema_list_keys(schema);
        for (gchar **key = keys; *key != nullptr; ++key) {
            // A null user value means the key sits at its default, kept as nullopt, so a key set
            // by hand to its default value still compares as different from one left unset.
            g_autoptr(GVariant) user = g_settings_get_user_value(settings, *key);
            std::optional<QString> value;
            if (user != nullptr) {
                // Printed without type annotations, so the text matches the Change lists, e.g.
                // 'manual' or 3128.
                g_autofree gchar *printed = g_variant_print(user, FALSE);
                value = QString::fromUtf8(printed);
            }
            all[id + QLatin1Char(' ') + QString::fromUtf8(*key)] = value;
        }
    }
    return all;
}

// Applies each change in turn: the name splits at its space into schema and key, and the text is
// parsed against that key's own type, so "3128" takes the port's type.
void set(const QList<Change> &changes)
{
    for (const auto &[name, text] : changes) {
        const QStringList parts = name.split(QLatin1Char(' '));
        g_autoptr(GSettings) settings = open(parts[0]);
        const QByteArray key = parts[1].toUtf8();
        g_autoptr(GSettingsSchemaKey) schemaKey = nullptr;
        g_autoptr(GSettingsSchema) schema = installedSchema(parts[0]);
        schemaKey = g_settings_schema_get_key(schema, key.constData());
        g_autoptr(GVariant) value =
            g_variant_parse(g_settings_schema_key_get_value_type(schemaKey),
                            text.toUtf8().constData(), nullptr, nullptr, nullptr);
        // A failed parse records a test failure and returns from set, so later changes in the list
        // are not written.
        QVERIFY2(value != nullptr, qPrintable(text));
        QVERIFY(g_settings_set_value(settings, key.constData(), value));
    }
    // Waits until the writes have reached the backend, so the gsettings process and a later
    // readAll see them.
    g_settings_sync();
}

// Resets every key of every proxy schema, leaving readAll with nullopt for each, the all-defaults
// start of each test.
void resetAll()
{
    for (const QString &id : gnomeProxySchemaIds()) {
        g_autoptr(GSettingsSchema) schema = installedSchema(id);
        g_autoptr(GSettings) settings = open(id);
        g_auto(GStrv) keys = g_settings_schema_list_keys(schema);
        for (gchar **key = keys; *key != nullptr; ++key)
            g_settings_reset(settings, *key);
    }
    g_settings_sync();
}

// A key as another process reads it from dconf under our bus.
QString storedValue(const QString &schema, const QString &key)
{
    // The child inherits the bus address and backend set in initTestCase, so it reads the same
    // dconf as this process.
    QProcess gsettings;
    gsettings.start(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key});
    gsettings.waitForFinished();
    // gsettings prints the value with a trailing newline, hence the trim.
    return QString::fromUtf8(gsettings.readAllStandardOutput()).trimmed();
}

// False for a name absent from settings as well, where at() would throw.
bool hasUserValue(const Settings &settings, const QString &name)
{
    const auto found = settings.find(name);
    return found != settings.end() && found->second.has_value();
}

// All permission bits, setuid, setgid and sticky included, or -1 when stat fails, so a missing
// path never matches a mode.
int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Builds a version 1 note with one applied entry; the defaults match engine. host and socksPort go
// in as raw JSON, so a row can pass an out-of-range number or an escape sequence.
QByteArray noteWith(const QByteArray &settings, const QByteArray &host = "127.0.0.1",
                    const QByteArray &socksPort = "10808")
{
    return R"({"version": 1, "applied": [{"host": ")" + host + R"(", "socksPort": )" + socksPort +
           R"(, "httpPort": 10809}], "settings": )" + settings + "}";
}

} // namespace

class TestGnomeSystemProxy : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void putsBackExactly_data();
    void putsBackExactly();
    void keepsWhatTheUserChangedMeanwhile_data();
    void keepsWhatTheUserChangedMeanwhile();
    void refusesABadNote_data();
    void refusesABadNote();
    void withoutSchemasLeavesAllAlone();

private:
    // Overwrites the note with text as given, so restore can be handed a note the proxy did not
    // write.
    void _writeNote(const QByteArray &text) const;

    PrivateBus _bus;
    // Empty when the machine can run the schema tests; set once in initTestCase.
    QString _skipReason;
    QString _notePath;
};

void TestGnomeSystemProxy::initTestCase()
{
    // GIO reads both the first time it touches the bus and settings.
    QVERIFY(_bus.start());
    qputenv("DBUS_SESSION_BUS_ADDRESS", _bus.address().toUtf8());
    qputenv("GSETTINGS_BACKEND", "dconf");
    // The note must lie under an absolute XDG_STATE_HOME, so the notes these tests remove and
    // write belong to the test's state folder.
    _notePath = GnomeSystemProxy::defaultNotePath();
    QVERIFY(QDir::isAbsolutePath(qEnvironmentVariable("XDG_STATE_HOME")));
    QCOMPARE(_notePath, qEnvironmentVariable("XDG_STATE_HOME") +
                            QStringLiteral("/velquin/desktop-proxy.json"));

    // The first proxy schema stands for the set: without it every schema test is skipped.
    if (g_autoptr(GSettingsSchema) schema = installedSchema(gnomeProxySchemaIds().first());
        schema == nullptr) {
        _skipReason = QStringLiteral("GNOME's proxy schemas are not installed "
                                     "(gsettings-desktop-schemas)");
        return;
    }
    // When dconf's module cannot be loaded GIO picks another backend; its type name tells which
    // one is in use.
    const QString backend = QString::fromUtf8(G_OBJECT_TYPE_NAME(g_settings_backend_get_default()));
    if (backend != QLatin1String("DConfSettingsBackend")) {
        _skipReason = QStringLiteral("GSettings runs on %1, not dconf (dconf-gsettings-backend)")
                          .arg(backend);
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty()) {
        _skipReason = QStringLiteral("gsettings is not installed (libglib2.0-bin)");
        return;
    }
    // The value must reach dconf-service on our bus, not stay in this process.
    set({{QStringLiteral("org.gnome.system.proxy autoconfig-url"),
          QStringLiteral("'http://probe.example/'")}});
    // The probe key stays set here; init's resetAll clears it before each test.
    QCOMPARE(
        storedValue(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("autoconfig-url")),
        QStringLiteral("'http://probe.example/'"));
}

void TestGnomeSystemProxy::init()
{
    // The no-schema test runs even when a skip reason is set, and it gets no reset, since resetAll
    // needs the schemas.
    const bool needsSchemas = QLatin1String(QTest::currentTestFunction()) !=
                              QLatin1String("withoutSchemasLeavesAllAlone");
    if (needsSchemas && !_skipReason.isEmpty())
        QSKIP(qPrintable(_skipReason));
    // No note from an earlier test may be picked up by restore.
    QFile::remove(_notePath);
    if (needsSchemas)
        resetAll();
}

void TestGnomeSystemProxy::_writeNote(const QByteArray &text) const
{
    QFile file(_notePath);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

void TestGnomeSystemProxy::putsBackExactly_data()
{
    // before is the user's starting state; applies is 1 or 2; crash replaces the object before
    // restore.
    QTest::addColumn<QList<Change>>("before");
    QTest::addColumn<int>("applies");
    QTest::addColumn<bool>("crash");

    const QList<std::pair<const char *, QList<Change>>> states = {
        {"all defaults", {}},
        {"their own manual proxy", ownManualProxy},
        {"automatic with a URL",
         {{QStringLiteral("org.gnome.system.proxy mode"), QStringLiteral("'auto'")},
          {QStringLiteral("org.gnome.system.proxy autoconfig-url"),
           QStringLiteral("'http://wpad.example/wpad.dat'")}}},
        // Set by hand to what the default is: it must stay set.
        {"defaults set by hand",
         {{QStringLiteral("org.gnome.system.proxy mode"), QStringLiteral("'none'")},
          {QStringLiteral("org.gnome.system.proxy.socks port"), QStringLiteral("0")}}},
        {"quotes and other scripts",
         {{QStringLiteral("org.gnome.system.proxy ignore-hosts"),
           QStringLiteral("['例え.jp', \"it's\", 'back\\\\slash']")}}},
    };
    // Five states times four ways gives 20 rows.
    for (const auto &[state, changes] : states) {
        QTest::addRow("%s, once", state) << changes << 1 << false;
        QTest::addRow("%s, reconnected", state) << changes << 2 << false;
        QTest::addRow("%s, after a crash", state) << changes << 1 << true;
        QTest::addRow("%s, reconnected then a crash", state) << changes << 2 << true;
    }
}

void TestGnomeSystemProxy::putsBackExactly()
{
    QFETCH(QList<Change>, before);
    QFETCH(int, applies);
    QFETCH(bool, crash);
    set(before);
    const Settings original = readAll();

    // Held by pointer so a crash row can drop it and build a new one.
    auto proxy = std::make_unique<GnomeSystemProxy>();
    // With no note, restore succeeds and nothing counts as applied.
    QVERIFY(proxy->restore());
    QVERIFY(!proxy->applied());
    QVERIFY(proxy->apply(engine));
    if (applies == 2)
        QVERIFY(proxy->apply(reconnected));
    const ProxyEndpoints &last = applies == 2 ? reconnected : engine;
    QVERIFY(proxy->applied());

    // Stored in dconf, as every other program sees it.
    const QString proxySchema = QStringLiteral("org.gnome.system.proxy");
    QCOMPARE(storedValue(proxySchema, QStringLiteral("mode")), QStringLiteral("'manual'"));
    for (const QString &kind :
         {QStringLiteral("socks"), QStringLiteral("http"), QStringLiteral("https")}) {
        const QString schema = proxySchema + QLatin1Char('.') + kind;
        QCOMPARE(storedValue(schema, QStringLiteral("host")), QStringLiteral("'127.0.0.1'"));
        // The socks schema carries the SOCKS port; http and https both carry the HTTP port.
        QCOMPARE(storedValue(schema, QStringLiteral("port")).toInt(),
                 kind == QLatin1String("socks") ? last.socksPort : last.httpPort);
    }
    const Settings ours = readAll();
    const QString ignoreHosts = proxySchema + QStringLiteral(" ignore-hosts");
    // ignore-hosts is left as the user had it while the proxy is applied.
    QCOMPARE(ours.at(ignoreHosts), original.at(ignoreHosts));
    // The note is open to its owner only, and its folder to its owner alone.
    QCOMPARE(modeOf(_notePath), 0600);
    QCOMPARE(modeOf(QFileInfo(_notePath).path()), 0700);

    if (crash)
        proxy = std::make_unique<GnomeSystemProxy>();
    QVERIFY(proxy->applied());
    QVERIFY(proxy->restore());
    QVERIFY(!proxy->applied());
    QVERIFY(!QFileInfo::exists(_notePath));
    // Compares every key, nullopt defaults included, so a key left set or one reset that had a
    // user value both fail.
    QCOMPARE(readAll(), original);
    // An original without a user value reads as the schema default, which the "defaults set by
    // hand" row takes to be 'none'.
    QCOMPARE(storedValue(proxySchema, QStringLiteral("mode")),
             original.at(proxySchema + QStringLiteral(" mode")).value_or(QStringLiteral("'none'")));
    // Nothing left to do the second time.
    QVERIFY(proxy->restore());
    QCOMPARE(readAll(), original);
}

void TestGnomeSystemProxy::keepsWhatTheUserChangedMeanwhile_data()
{
    QTest::addColumn<QList<Change>>("change");
    QTest::newRow("proxy turned off")
        << QList<Change>{{QStringLiteral("org.gnome.system.proxy mode"), QStringLiteral("'none'")}};
    QTest::newRow("another SOCKS port") << QList<Change>{
        {QStringLiteral("org.gnome.system.proxy.socks port"), QStringLiteral("1080")}};
    QTest::newRow("another HTTP host")
        << QList<Change>{{QStringLiteral("org.gnome.system.proxy.http host"),
                          QStringLiteral("'proxy.example.net'")}};
}

// Restore, finding keys changed by hand since the apply, logs "changed by hand", still succeeds
// and clears applied, and leaves every key as it finds it.
void TestGnomeSystemProxy::keepsWhatTheUserChangedMeanwhile()
{
    QFETCH(QList<Change>, change);
    set(ownManualProxy);
    GnomeSystemProxy proxy;
    QVERIFY(proxy.apply(engine));
    set(change);
    const Settings theirs = readAll();

    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("changed by hand")));
    QVERIFY(proxy.restore());
    QVERIFY(!proxy.applied());
    QCOMPARE(readAll(), theirs);
    // The changed key keeps its user value rather than being reset to its default.
    QVERIFY(hasUserValue(theirs, change.first().first));
}

void TestGnomeSystemProxy::refusesABadNote_data()
{
    QTest::addColumn<QByteArray>("note");
    QTest::addColumn<bool>("usable");

    // The one usable note: it puts mode back to 'auto' and autoconfig-url back to its default, as
    // null.
    const QByteArray valid =
        noteWith(R"({"org.gnome.system.proxy": {"mode": "'auto'", "autoconfig-url": null}})");
    QTest::newRow("a note as written") << valid << true;
    QTest::newRow("empty") << QByteArray() << false;
    // Dropping the last two closing braces leaves the JSON unbalanced.
    QTest::newRow("not JSON") << valid.left(valid.size() - 2) << false;
    QTest::newRow("a list") << QByteArray("[]") << false;
    QTest::newRow("an unknown field")
        << QByteArray(valid).replace("\"version\": 1", "\"version\": 1, \"extra\": true") << false;
    QTest::newRow("another version")
        << QByteArray(valid).replace("\"version\": 1", "\"version\": 2") << false;
    QTest::newRow("an unknown schema")
        << noteWith(R"({"org.gnome.desktop.interface": {"clock-format": "'12h'"}})") << false;
    QTest::newRow("an unknown key")
        << noteWith(R"({"org.gnome.system.proxy": {"colour": "'red'"}})") << false;
    QTest::newRow("a value of the wrong type")
        << noteWith(R"({"org.gnome.system.proxy.http": {"port": "'high'"}})") << false;
    QTest::newRow("a value out of range")
        << noteWith(R"({"org.gnome.system.proxy": {"mode": "'everything'"}})") << false;
    QTest::newRow("text after the value")
        << noteWith(R"({"org.gnome.system.proxy": {"mode": "'none' 'auto'"}})") << false;
    QTest::newRow("a number for GVariant text")
        << noteWith(R"({"org.gnome.system.proxy.http": {"port": 3128}})") << false;
    // 70000 is beyond the 0 to 65535 that a port can hold.
    QTest::newRow("a port out of range")
        << noteWith(R"({"org.gnome.system.proxy": {}})", "127.0.0.1", "70000") << false;
    // The C++ text holds a backslash and n, a JSON escape that decodes to a newline in the host.
    QTest::newRow("a control character in the host")
        << noteWith(R"({"org.gnome.system.proxy": {}})", "127.0.0.1\\n") << false;
    // Trailing spaces keep the JSON valid, so only the size passes ProxyNote::maxSize.
    QTest::newRow("huge") << valid + QByteArray(ProxyNote::maxSize, ' ') << false;
}

void TestGnomeSystemProxy::refusesABadNote()
{
    QFETCH(QByteArray, note);
    QFETCH(bool, usable);
    set(ownManualProxy);
    GnomeSystemProxy proxy;
    // Applied first, so the bad note replaces a real one.
    QVERIFY(proxy.apply(engine));
    _writeNote(note);
    const Settings ours = readAll();

    if (!usable)
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("refused the saved proxy settings")));
    // A refused note makes restore return false with a warning, clears applied and leaves every
    // key as applied; a usable note brings mode back to 'auto'.
    QCOMPARE(proxy.restore(), usable);
    QVERIFY(!proxy.applied());
    const Settings after = readAll();
    const QString mode = QStringLiteral("org.gnome.system.proxy mode");
    if (usable) {
        QCOMPARE(after.at(mode), std::optional(QStringLiteral("'auto'")));
    } else {
        QCOMPARE(after, ours);
    }
}

void TestGnomeSystemProxy::withoutSchemasLeavesAllAlone()
{
    // Meant for a build without the schemas; where they are installed the test skips.
    if (g_autoptr(GSettingsSchema) schema = installedSchema(gnomeProxySchemaIds().first());
        schema != nullptr)
        QSKIP("the schemas are installed; tst_gnome_system_proxy_no_schemas runs this");
    GnomeSystemProxy proxy;
    QVERIFY(proxy.restore());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not installed")));
    // apply warns that the schemas are not installed and fails, leaving nothing applied.
    QVERIFY(!proxy.apply(engine));
    QVERIFY(!proxy.applied());

    // A note from a session that had them waits for them to come back.
    QVERIFY(QDir().mkpath(QFileInfo(_notePath).path()));
    _writeNote(noteWith(R"({})"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not installed")));
    // With a note on disk, restore fails and applied() stays true, so the note is kept for a later
    // restore.
    QVERIFY(!proxy.restore());
    QVERIFY(proxy.applied());
}

QTEST_GUILESS_MAIN(TestGnomeSystemProxy)
#include "tst_gnome_system_proxy.moc"
