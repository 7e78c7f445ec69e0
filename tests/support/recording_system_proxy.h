/*
 * Records each apply and restore by name in calls and keeps the last endpoints in current, which
 * is what applied() reports.
 */
#pragma once

#include "platform/system_proxy.h"

#include <QStringList>

// Desktop proxy settings in memory: records what was asked of them.
class RecordingSystemProxy : public SystemProxy {
public:
    bool apply(const ProxyEndpoints &endpoints) override
    {
        calls.append(QStringLiteral("apply"));
        current = endpoints;
        // With refuse set, the endpoints are still stored and applied() becomes true, although
        // apply returns false.
        return !refuse;
    }
    bool restore() override
    {
        calls.append(QStringLiteral("restore"));
        // restore always succeeds and clears current.
        current.reset();
        return true;
    }
    bool applied() const override { return current.has_value(); }
    QString name() const override { return QStringLiteral("recording"); }

    std::optional<ProxyEndpoints> current;
    QStringList calls;
    bool refuse = false;
};
