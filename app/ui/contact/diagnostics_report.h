#pragma once

#include "l10n/app_text.h"
#include "models/node_order.h"
#include "state/app_settings.h"
#include "state/connection_state.h"

#include <QString>
#include <optional>

// What a report for support says about this run. Every field is named here
// on purpose: nothing of the account (e-mail, device names, tokens, codes,
// passwords) has a place in it.
struct DiagnosticsFacts {
    QString appVersion;
    // The engine program's own version line, or what answers instead.
    QString engine;
    QString os;
    QString qtRuntime;
    QString qtBuild;
    AppSettings settings;
    AppLang lang = AppLang::zh;
    // "light", "dark" or "system".
    QString appearance;
    // "AUTO" or a node's region.
    QString selectedCode;
    NodeSort sort = NodeSort::catalogue;
    qsizetype favourites = 0;
    VpnPhase phase = VpnPhase::off;
    // The node in use, or the one a connect would take: region and English name.
    QString nodeRegion;
    QString nodeName;
    // The connection's message in English, when there is one.
    std::optional<QString> message;
    // This run's diagnostic log.
    QString log;
};

// The plain text of the report: a header of "key: value" lines, then the
// log. Control characters of any field (the log's line breaks aside) are
// escaped, so the file shows nothing raw.
QString diagnosticsText(const DiagnosticsFacts &facts);
