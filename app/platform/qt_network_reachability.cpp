#include "platform/qt_network_reachability.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcNetwork, "velquin.network")

} // namespace

QtNetworkReachability::QtNetworkReachability(QObject *parent)
    : NetworkReachability(parent)
{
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
