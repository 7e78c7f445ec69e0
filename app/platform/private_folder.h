#pragma once

#include <QString>

// Whether a folder may hold what only this user may reach.
enum class FolderTrust {
    trusted,
    // Nothing at the path (or its parent is missing).
    missing,
    // A file, a symbolic link or anything else but a plain folder.
    notAFolder,
    // Owned by another user.
    wrongOwner,
    // Anyone but the owner may enter, read or write it.
    wrongMode,
};

// Trusted only when path is a real folder (a symbolic link is never
// followed), owned by this process's effective user, with mode exactly 0700.
FolderTrust checkPrivateFolder(const QString &path);

// Makes path with mode 0700 when it is missing (its parent must exist), then
// checks it. A folder that is already there is judged, never repaired.
FolderTrust makePrivateFolder(const QString &path);
