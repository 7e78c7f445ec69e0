/*
 * Checks and makes folders and files that only this process's effective user may reach, using
 * POSIX calls on the path's native encoding. makePrivateFolder creates with mode 0700, then hands
 * the result to checkPrivateFolder. The two own-path helpers instead tighten what they find, but
 * only a plain folder or file of this user.
 */
#include "platform/private_folder.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FolderTrust checkPrivateFolder(const QString &path)
{
    struct stat info {};
    // lstat, not stat, judges a symbolic link as itself, so a link to a good folder gives
    // notAFolder.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return FolderTrust::missing;
    if (!S_ISDIR(info.st_mode))
        return FolderTrust::notAFolder;
    if (info.st_uid != ::geteuid())
        return FolderTrust::wrongOwner;
    // The mask keeps the setuid, setgid and sticky bits, so 01700 fails as surely as 0755.
    if ((info.st_mode & 07777) != 0700)
        return FolderTrust::wrongMode;
    return FolderTrust::trusted;
}

FolderTrust makePrivateFolder(const QString &path)
{
    // The mode is given at creation, so the folder is never open to others;
    // the umask can only narrow it, which the check then refuses.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return FolderTrust::missing;
    return checkPrivateFolder(path);
}

bool makeOwnFolderPrivate(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        return false;
    // A link or another user's folder is left as it is and still gives true.
    if (S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 07777) != 0700)
        ::chmod(native.constData(), 0700);
    return true;
}

bool makeOwnFilePrivate(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool own = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
    // fchmod acts on the descriptor already checked, and only when the mode is not 0600 already.
    const bool closed = own && ((info.st_mode & 07777) == 0600 || ::fchmod(fd, 0600) == 0);
    ::close(fd);
    return closed;
}
