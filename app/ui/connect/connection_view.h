#pragma once

#include "state/connection_state.h"
#include "ui/connect/connect_format.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppText;
class Providers;
struct Node;
struct VpnStatsEvent;

// Everything the connect page shows, as one record.
struct ConnectFigures {
    VpnPhase phase = VpnPhase::off;
    // The account is still loading: the page shows only a spinner.
    bool loading = false;
    QString caption;
    // "● Online" while on, "○ Offline" otherwise: the mobile top bar.
    QString status;
    QString message;
    QString elapsed;
    bool smartSelect = false;
    QString smartSelectLabel;
    QString region;
    QString nodeName;
    QString nodeNameEn;
    // The figures that move while connected.
    SpeedText down;
    SpeedText up;
    QString pingLabel;
    QString pingValue;
    // False while the node's latency is not known ("—"): drawn muted.
    bool latencyKnown = false;

    // Desktop pill: "Smart select · Tokyo · 37ms" or "Tokyo · 37ms"; the
    // node part alone is "Smart select · Tokyo" or "Tokyo".
    QString pillText() const;
    QString pillNode() const;
    // Mobile card: "Smart select" over "Tokyo · 37ms", or "东京" over "Tokyo · 37ms".
    QString cardTitle() const;
    QString cardSubtitle() const;

    // The same but for the figures that move while connected.
    bool sameBesidesLiveFigures(const ConnectFigures &other) const;
    bool operator==(const ConnectFigures &) const = default;
};

// The connect page's figures from the holders' values.
ConnectFigures connectFigures(const ConnectionState &connection, const Node &node, bool smartSelect,
                              const std::optional<VpnStatsEvent> &stats, bool loading,
                              const AppText &text);

// The connect page: the phase and its caption, the controller's message in the
// current language, the node the connection uses (while connecting or on the
// node in use, not whatever smart select would pick now), and while connected
// the elapsed time, speeds and live latency. The button's tap is toggle();
// while connecting, the cancel action under the caption is cancel().
//
// While connected the page changes at most once per tick of the elapsed
// time: speeds and latency that arrive between ticks wait for the next one,
// and nothing that only moves is published while the window is hidden. A
// change of phase, message, node or language shows at once.
class ConnectionView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through the app's providers")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(Phase phase READ phase NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString elapsed READ elapsed NOTIFY changed)
    Q_PROPERTY(bool smartSelect READ smartSelect NOTIFY changed)
    Q_PROPERTY(QString region READ region NOTIFY changed)
    Q_PROPERTY(QString pillText READ pillText NOTIFY changed)
    Q_PROPERTY(QString pillNode READ pillNode NOTIFY changed)
    Q_PROPERTY(QString pingLabel READ pingLabel NOTIFY changed)
    Q_PROPERTY(bool latencyKnown READ latencyKnown NOTIFY changed)
    Q_PROPERTY(QString cardTitle READ cardTitle NOTIFY changed)
    Q_PROPERTY(QString cardSubtitle READ cardSubtitle NOTIFY changed)
    Q_PROPERTY(QString downValue READ downValue NOTIFY changed)
    Q_PROPERTY(QString downUnit READ downUnit NOTIFY changed)
    Q_PROPERTY(QString upValue READ upValue NOTIFY changed)
    Q_PROPERTY(QString upUnit READ upUnit NOTIFY changed)
    Q_PROPERTY(QString pingValue READ pingValue NOTIFY changed)

public:
    enum class Phase { Off, Connecting, On };
    Q_ENUM(Phase)

    explicit ConnectionView(Providers *providers, QObject *parent = nullptr);

    const ConnectFigures &figures() const { return _shown; }

    bool loading() const { return _shown.loading; }
    Phase phase() const { return Phase(int(_shown.phase)); }
    QString caption() const { return _shown.caption; }
    QString status() const { return _shown.status; }
    QString message() const { return _shown.message; }
    QString elapsed() const { return _shown.elapsed; }
    bool smartSelect() const { return _shown.smartSelect; }
    QString region() const { return _shown.region; }
    QString pillText() const { return _shown.pillText(); }
    QString pillNode() const { return _shown.pillNode(); }
    QString pingLabel() const { return _shown.pingLabel; }
    bool latencyKnown() const { return _shown.latencyKnown; }
    QString cardTitle() const { return _shown.cardTitle(); }
    QString cardSubtitle() const { return _shown.cardSubtitle(); }
    QString downValue() const { return _shown.down.value; }
    QString downUnit() const { return _shown.down.unit; }
    QString upValue() const { return _shown.up.value; }
    QString upUnit() const { return _shown.up.unit; }
    QString pingValue() const { return _shown.pingValue; }

    // The flag of a region for a badge of the given size; empty when there is none.
    Q_INVOKABLE QString flagSource(const QString &region, int size) const;

    // Connects when off, disconnects when on, nothing while connecting.
    Q_INVOKABLE void toggle();
    // Gives up the attempt under way; nothing in the other phases.
    Q_INVOKABLE void cancel();

signals:
    void changed();

private:
    void _update(bool tick);
    void _setForeground(bool foreground);

    Providers *_providers;
    ConnectFigures _shown;
    bool _foreground = true;
};
