#pragma once

#include "platform/system_proxy.h"

#include <QByteArray>
#include <QList>
#include <optional>

// One key of the desktop's proxy settings as it was before we changed any.
struct SavedProxyKey {
    QString schema;
    QString key;
    // The user's value as GVariant text; nothing when the key was at its default.
    std::optional<QString> userValue;

    bool operator==(const SavedProxyKey &) const = default;
};

// The note kept on disk while the proxy settings are ours: what they held
// before, and where we pointed them.
struct ProxyNote {
    // Where we pointed the settings; two while a re-pointing is under way, so
    // that a crash in between still finds them ours.
    QList<ProxyEndpoints> applied;
    QList<SavedProxyKey> keys;

    bool operator==(const ProxyNote &) const = default;

    // Larger notes are refused unread, and never written.
    static constexpr qsizetype maxSize = 256 * 1024;

    QByteArray toJson() const;
    // The note read back from disk, where anyone may have changed it: strict
    // JSON of the shape toJson writes, only the proxy schemas installed here
    // and their keys, each value of its key's type and range. Throws
    // DecodeError saying why it is refused.
    static ProxyNote fromJson(const QByteArray &text);
};

// Whether endpoints can be written into the settings: a host without control
// characters or spaces, and both ports set.
bool usableEndpoints(const ProxyEndpoints &endpoints);
