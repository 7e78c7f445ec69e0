#pragma once

#include "platform/linux/proxy_note.h"
#include "platform/system_proxy.h"

#include <optional>

// GNOME's proxy settings through GSettings (dconf on a desktop). It owns only
// the note file; its GSettings objects live for one call, and every write is
// flushed (g_settings_sync) before the call returns, so quitting right after
// loses nothing. Without GNOME's proxy schemas installed it never touches any
// setting: apply() fails saying so, and a note is kept for a later restore().
class GnomeSystemProxy final : public SystemProxy {
public:
    explicit GnomeSystemProxy(const QString &notePath = defaultNotePath());

    // $XDG_STATE_HOME/velquin/desktop-proxy.json, under ~/.local/state when
    // XDG_STATE_HOME is unset or relative.
    static QString defaultNotePath();

    bool apply(const ProxyEndpoints &endpoints) override;
    bool restore() override;
    bool applied() const override;
    QString name() const override;

private:
    // The note, or nothing when it is refused (it is then removed, unless its
    // folder is open to others) or unreadable; says why in the log.
    std::optional<ProxyNote> _readNote() const;
    bool _writeNote(const ProxyNote &note) const;
    void _removeNote() const;

    QString _notePath;
};
