#include "platform/qt_network_reachability.h"

#include <QLoggingCategory>
#include <QMetaMethod>

namespace {

Q_LOGGING_CATEGORY(lcNetwork, "velquin.network")

} // namespace

QtNetworkReachability::QtNetworkReachability(QObject *parent)
    : NetworkReachability(parent)
{
}

bool QtNetworkReachability::reachable() const
{
    // Loading changes no answer anybody has had: until then it was unknown.
    const_cast<QtNetworkReachability *>(this)->_load();
    return _reachable;
}

void QtNetworkReachability::connectNotify(const QMetaMethod &signal)
{
    // Queued: a change found on loading reaches a listener that is set up,
    // not one still inside its connect().
    if (signal == QMetaMethod::fromSignal(&NetworkReachability::reachableChanged))
        QMetaObject::invokeMethod(this, &QtNetworkReachability::_load, Qt::QueuedConnection);
}

void QtNetworkReachability::_load()
{
    if (_loaded)
        return;
    _loaded = true;
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        qCWarning(lcNetwork) << "no network information: the network counts as reachable";
        return;
    }
    QNetworkInformation *information = QNetworkInformation::instance();
    _set(information->reachability());
    connect(information, &QNetworkInformation::reachabilityChanged, this,
            &QtNetworkReachability::_set);
}

void QtNetworkReachability::_set(QNetworkInformation::Reachability reachability)
{
    const bool reachable = reachability != QNetworkInformation::Reachability::Disconnected;
    if (reachable == _reachable)
        return;
    _reachable = reachable;
    emit reachableChanged(reachable);
}

std::unique_ptr<NetworkReachability> makeNetworkReachability()
{
    return std::make_unique<QtNetworkReachability>();
}
