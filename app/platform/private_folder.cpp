#include "platform/private_folder.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

FolderTrust checkPrivateFolder(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return FolderTrust::missing;
    if (!S_ISDIR(info.st_mode))
        return FolderTrust::notAFolder;
    if (info.st_uid != ::geteuid())
        return FolderTrust::wrongOwner;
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
