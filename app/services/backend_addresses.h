#pragma once

#include "platform/engine/traffic_guard.h"

#include <QCoroTask>
#include <QHostInfo>
#include <QObject>
#include <QUrl>
#include <chrono>

// The backend's addresses, for the stops the app makes between two starts
// of the engine: with the kill switch on the machine stays held then, and
// only these addresses (TCP to the backend's port) let the next
// configuration be fetched.
//
// keep() looks the backend's host up once per connection, at the user's
// connect, while names still resolve directly; forget() at the user's
// disconnect. A backend on loopback needs nothing (loopback always passes),
// and one named by address needs no look-up. Owns only the addresses; a
// look-up ends after lookupLimit or with the object. Never throws.
class BackendAddresses : public QObject {
    Q_OBJECT
public:
    BackendAddresses(QUrl backend, std::chrono::milliseconds lookupLimit,
                     QObject *parent = nullptr);

    // Looks the backend up unless this connection already did.
    QCoro::Task<> keep();
    void forget();
    bool kept() const { return _kept; }
    // What a holding stop lets out: the kept addresses and the backend's port.
    HoldAllowance allowance() const { return _allowance; }

signals:
    void lookedUp(const QHostInfo &info);

private:
    QCoro::Task<QList<QHostAddress>> _lookUp(QString host);

    QUrl _backend;
    std::chrono::milliseconds _lookupLimit;
    bool _kept = false;
    HoldAllowance _allowance;
};
