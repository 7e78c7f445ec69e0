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

// For what the app keeps in the user's home: makes path and any missing
// parents, then closes the folder itself to other users (mode 0700), also
// when an earlier run left it open. A symbolic link, or a folder of another
// user, is used as it is. False when path is no folder afterwards.
bool makeOwnFolderPrivate(const QString &path);

// Makes the file at path when it is missing, and leaves it readable and
// writable by its owner alone (mode 0600). A symbolic link is not followed
// and a file of another user is not changed. False when either holds or the
// file cannot be made.
bool makeOwnFilePrivate(const QString &path);
