/*
 * Resolves the backend's host once and turns the result into a HoldAllowance of addresses and a
 * port. keep() takes a host written as an address literal directly, or else awaits _lookUp().
 * _lookUp() starts a QHostInfo look-up and waits on lookedUp until its own id answers or the limit
 * runs out. reachable() then filters the list. _kept makes keep() do nothing until forget() clears
 * it together with the allowance.
 */
#include "services/backend_addresses.h"

#include "platform/engine/engine_request.h"

#include <QCoroSignal>
#include <QElapsedTimer>
#include <QPointer>

namespace {

// What the engine's guard is asked to let out: single hosts, not loopback
// (always open), at most as many as a holding stop carries.
QList<QHostAddress> reachable(const QList<QHostAddress> &found)
{
    QList<QHostAddress> addresses;
    for (QHostAddress address : found) {
        // Clearing the scope id makes addresses that differ only in scope compare equal, so the
        // duplicate check skips them.
        address.setScopeId({});
        if (address.isLoopback() || address.isMulticast() || address.isBroadcast() ||
            address.isNull() || address == QHostAddress::AnyIPv4 ||
            address == QHostAddress::AnyIPv6 || addresses.contains(address))
            continue;
        addresses.append(address);
        if (addresses.size() == EngineRequest::maxAllowed)
            break;
    }
    return addresses;
}

} // namespace

BackendAddresses::BackendAddresses(QUrl backend, std::chrono::milliseconds lookupLimit,
                                   QObject *parent)
    : QObject(parent)
    , _backend(std::move(backend))
    , _lookupLimit(lookupLimit)
{
}

QCoro::Task<> BackendAddresses::keep()
{
    if (_kept)
        co_return;
    QPointer<BackendAddresses> self(this);
    const QString host = _backend.host();
    const QHostAddress literal(host);
    QList<QHostAddress> found;
    if (!literal.isNull()) {
        found.append(literal);
    } else if (!host.isEmpty()) {
        found = co_await _lookUp(host);
        // The object may have been destroyed while the look-up was awaited, so no member may be
        // touched then.
        if (!self)
            co_return;
    }
    const bool secure = _backend.scheme() == QLatin1String("https");
    _allowance.addresses = reachable(found);
    // A URL without a port falls back to 443 for https and 80 otherwise.
    _allowance.port = quint16(_backend.port(secure ? 443 : 80));
    _kept = true;
}

void BackendAddresses::forget()
{
    _kept = false;
    _allowance = {};
}

QCoro::Task<QList<QHostAddress>> BackendAddresses::_lookUp(QString host)
{
    QPointer<BackendAddresses> self(this);
    const int id =
        QHostInfo::lookupHost(host, this, [this](const QHostInfo &info) { emit lookedUp(info); });
    QElapsedTimer clock;
    clock.start();
    // Other look-ups of this object may answer first; only ours counts.
    while (true) {
        // The remaining time shrinks on each pass, so replies to other look-ups cannot stretch the
        // total wait past _lookupLimit.
        const auto left = _lookupLimit - std::chrono::milliseconds(clock.elapsed());
        if (left <= std::chrono::milliseconds(0))
            break;
        const std::optional<QHostInfo> info =
            co_await qCoro(this, &BackendAddresses::lookedUp, left);
        if (!self)
            co_return {};
        if (!info)
            break;
        if (info->lookupId() == id)
            co_return info->error() == QHostInfo::NoError ? info->addresses()
                                                          : QList<QHostAddress>{};
    }
    // On timeout the pending look-up is aborted, so its result is not delivered later.
    QHostInfo::abortHostLookup(id);
    co_return {};
}
