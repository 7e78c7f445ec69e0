#pragma once

#include "state/connection_state.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AppTextHolder;
class ConnectionController;
class EffectiveNodeHolder;

// "● " and the region while the phase is on; "○" in every other phase.
QString indicatorText(VpnPhase phase, const QString &region);

// The desktop top bar's connection indicator: its text, whether it shows a
// connection (accent) or none (muted), and the same status in words for
// screen readers, in the current language. The region is that of the node in
// use.
class ConnectionIndicator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through the app's providers")
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool on READ on NOTIFY changed)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed)

public:
    ConnectionIndicator(ConnectionController *connection, EffectiveNodeHolder *node,
                        AppTextHolder *text, QObject *parent = nullptr);

    QString text() const;
    bool on() const;
    QString accessibleName() const;

signals:
    void changed();

private:
    QString _region() const;

    ConnectionController *_connection;
    EffectiveNodeHolder *_node;
    AppTextHolder *_text;
};
