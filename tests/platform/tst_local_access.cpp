/*
 * Tests the private-folder, own-file and peer-user checks. checkPrivateFolder judges a path as
 * trusted or names its FolderTrust fault, and makePrivateFolder judges an existing path the same
 * way and creates a missing one at 0700. makeOwnFolderPrivate and makeOwnFilePrivate tighten the
 * app's own paths to 0700 and 0600 but leave links and other users' files alone. localPeerUser and
 * isOwnUser read the user at the other end of a Unix socket. Cases that need another owner run
 * only as root and give the path, or a forked client, to uid 65534.
 */
#include "platform/local_peer.h"
#include "platform/private_folder.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// Lets FolderTrust be a QTest data column.
Q_DECLARE_METATYPE(FolderTrust)

namespace {

// The user "nobody" on Debian and macOS alike.
constexpr uid_t otherUser = 65534;

// lstat reports a link's own mode rather than its target's; on failure info stays zeroed, giving
// 0.
mode_t modeOf(const QString &path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

} // namespace

// Who may reach the control socket: a folder only this user can enter, and a
// peer that runs as this user; and what the app keeps in the home folder is
// the user's alone.
class TestLocalAccess : public QObject {
    Q_OBJECT
private slots:
    void makesAMissingFolderPrivate();
    void judgesWhatIsThere_data();
    void judgesWhatIsThere();
    void refusesAFolderOfAnotherUser();
    void closesTheAppsOwnFiles_data();
    void closesTheAppsOwnFiles();
    void peerRunsAsThisUser();
    void peerOfAnotherUserIsRefused();
};

void TestLocalAccess::makesAMissingFolderPrivate()
{
    QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("velquin"));
    // The umask cannot open the folder up between its creation and a chmod.
    const mode_t previous = ::umask(0);
    const FolderTrust trust = makePrivateFolder(path);
    ::umask(previous);
    // Even with a zero umask the folder ends up 0700, so the mode comes from makePrivateFolder
    // itself.
    QCOMPARE(trust, FolderTrust::trusted);
    QCOMPARE(modeOf(path), mode_t(0700));
    QCOMPARE(checkPrivateFolder(path), FolderTrust::trusted);
}

void TestLocalAccess::judgesWhatIsThere_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<FolderTrust>("trust");
    QTest::newRow("private folder") << QStringLiteral("folder") << 0700 << FolderTrust::trusted;
    // Each faulty row differs from 0700 in one way: group or other bits, the sticky bit, or the
    // owner lacking execute.
    QTest::newRow("readable by all") << QStringLiteral("folder") << 0755 << FolderTrust::wrongMode;
    QTest::newRow("group may enter") << QStringLiteral("folder") << 0710 << FolderTrust::wrongMode;
    QTest::newRow("others may write") << QStringLiteral("folder") << 0703 << FolderTrust::wrongMode;
    QTest::newRow("sticky") << QStringLiteral("folder") << 01700 << FolderTrust::wrongMode;
    QTest::newRow("owner cannot enter")
        << QStringLiteral("folder") << 0600 << FolderTrust::wrongMode;
    // A link to a 0700 folder is still refused: the link itself is judged, not followed.
    QTest::newRow("link to a private folder")
        << QStringLiteral("link") << 0700 << FolderTrust::notAFolder;
    QTest::newRow("file") << QStringLiteral("file") << 0700 << FolderTrust::notAFolder;
    // The parent folder is missing too; makePrivateFolder does not create parents and reports
    // missing.
    QTest::newRow("parent missing") << QStringLiteral("orphan") << 0700 << FolderTrust::missing;
}

void TestLocalAccess::judgesWhatIsThere()
{
    QFETCH(QString, kind);
    QFETCH(int, mode);
    QFETCH(FolderTrust, trust);
    QTemporaryDir root;
    QString path = root.filePath(QStringLiteral("velquin"));
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("link")) {
        const QString target = root.filePath(QStringLiteral("target"));
        QCOMPARE(::mkdir(QFile::encodeName(target).constData(), 0700), 0);
        QVERIFY(QFile::link(target, path));
    } else if (kind == QLatin1String("file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        // native was taken from the earlier path, but it is only used for chmod, which the orphan
        // and link rows skip.
        path = root.filePath(QStringLiteral("gone/velquin"));
    }
    if (kind != QLatin1String("link") && kind != QLatin1String("orphan"))
        QCOMPARE(::chmod(native.constData(), mode_t(mode)), 0);

    QCOMPARE(checkPrivateFolder(path), trust);
    // What is there already is judged as it is, never repaired.
    QCOMPARE(makePrivateFolder(path), trust);
    // Checks makePrivateFolder left the folder's mode untouched.
    if (kind == QLatin1String("folder"))
        QCOMPARE(modeOf(path), mode_t(mode));
}

void TestLocalAccess::refusesAFolderOfAnotherUser()
{
    if (::geteuid() != 0)
        QSKIP("giving a folder to another user needs root");
    QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("velquin"));
    QCOMPARE(::mkdir(QFile::encodeName(path).constData(), 0700), 0);
    // As root the folder goes to uid 65534; a 0700 mode does not make it trusted.
    QCOMPARE(::chown(QFile::encodeName(path).constData(), otherUser, otherUser), 0);
    QCOMPARE(checkPrivateFolder(path), FolderTrust::wrongOwner);
    QCOMPARE(makePrivateFolder(path), FolderTrust::wrongOwner);
}

void TestLocalAccess::closesTheAppsOwnFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("closed");
    QTest::newRow("missing") << QStringLiteral("missing") << true;
    QTest::newRow("left open") << QStringLiteral("open") << true;
    QTest::newRow("link to an open file") << QStringLiteral("link") << false;
    QTest::newRow("file of another user") << QStringLiteral("other") << false;
}

void TestLocalAccess::closesTheAppsOwnFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, closed);
    if (kind == QLatin1String("other") && ::geteuid() != 0)
        QSKIP("giving a file to another user needs root");
    QTemporaryDir root;
    // Made with its parents, or closed when an earlier run left it open.
    const QString folder = root.filePath(QStringLiteral("home/.velquin"));
    QVERIFY(QDir().mkpath(folder));
    // Opened to 0755 first, so makeOwnFolderPrivate has to tighten it.
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    QVERIFY(makeOwnFolderPrivate(folder));
    QCOMPARE(modeOf(folder), mode_t(0700));
    // A path with missing parents is created, and the last folder ends up 0700.
    QVERIFY(makeOwnFolderPrivate(root.filePath(QStringLiteral("fresh/a/b"))));
    QCOMPARE(modeOf(root.filePath(QStringLiteral("fresh/a/b"))), mode_t(0700));

    const QString path = folder + QStringLiteral("/velquin.log");
    const QString target = root.filePath(QStringLiteral("elsewhere"));
    if (kind != QLatin1String("missing")) {
        QFile file(kind == QLatin1String("link") ? target : path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
        file.close();
        // Set after writing, so the file starts at 0644 whatever the umask.
        QCOMPARE(::chmod(QFile::encodeName(file.fileName()).constData(), 0644), 0);
    }
    if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(target, path));
    if (kind == QLatin1String("other"))
        QCOMPARE(::chown(QFile::encodeName(path).constData(), otherUser, otherUser), 0);

    // True for a missing file and for the user's own regular file; false for a link and for a file
    // of another user.
    QCOMPARE(makeOwnFilePrivate(path), closed);
    if (closed) {
        // In the missing row too, the file exists afterwards at 0600.
        QCOMPARE(modeOf(path), mode_t(0600));
    } else {
        // Nothing that is not the app's own changes.
        QCOMPARE(modeOf(kind == QLatin1String("link") ? target : path), mode_t(0644));
    }
    // Tightening keeps the contents: the file is not truncated.
    if (kind != QLatin1String("missing")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept"));
    }
}

void TestLocalAccess::peerRunsAsThisUser()
{
    int pair[2];
    // Both ends belong to this process, so each end's peer is this effective user.
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    QCOMPARE(localPeerUser(pair[0]), std::optional<uint>(uint(::geteuid())));
    QVERIFY(isOwnUser(pair[1]));
    ::close(pair[0]);
    ::close(pair[1]);
    // An invalid descriptor yields no user.
    QCOMPARE(localPeerUser(-1), std::nullopt);
}

void TestLocalAccess::peerOfAnotherUserIsRefused()
{
    if (::geteuid() != 0)
        QSKIP("a client of another user needs root");
    // A socket anyone may reach, so that only the peer check stands between.
    QTemporaryDir root;
    // QTemporaryDir makes its folder 0700; opening it lets uid 65534 reach the socket.
    QCOMPARE(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    QLocalServer server;
    server.setSocketOptions(QLocalServer::WorldAccessOption);
    const QString path = root.filePath(QStringLiteral("control"));
    QVERIFY(server.listen(path));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    ::memcpy(address.sun_path, native.constData(), size_t(native.size()));

    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls between fork and _exit.
        if (::setgid(otherUser) != 0 || ::setuid(otherUser) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0)
            ::_exit(3);
        // Blocks until the server aborts, keeping the connection open while the peer is checked.
        char byte = 0;
        ::read(fd, &byte, 1);
        ::_exit(0);
    }
    QVERIFY(server.waitForNewConnection(5000));
    QLocalSocket *peer = server.nextPendingConnection();
    QCOMPARE(localPeerUser(peer->socketDescriptor()), std::optional<uint>(otherUser));
    QVERIFY(!isOwnUser(peer->socketDescriptor()));
    peer->abort();
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Exit 2 or 3 shows where the child failed; 0 means it connected.
    QCOMPARE(WEXITSTATUS(status), 0);
}

QTEST_GUILESS_MAIN(TestLocalAccess)
#include "tst_local_access.moc"
