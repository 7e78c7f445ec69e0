#include "platform/macos/sm_login_item.h"

#import <Foundation/Foundation.h>
#import <ServiceManagement/ServiceManagement.h>

namespace {

SMAppService *serviceFor(const QString &bundleId)
{
    return [SMAppService loginItemServiceWithIdentifier:bundleId.toNSString()];
}

} // namespace

SmLoginItem::SmLoginItem(const QString &launcherBundleId)
    : _launcherBundleId(launcherBundleId)
{
}

bool SmLoginItem::setEnabled(bool enabled)
{
    SMAppService *service = serviceFor(_launcherBundleId);
    NSError *error = nil;
    if (enabled) {
        if (service.status == SMAppServiceStatusEnabled)
            return true;
        return [service registerAndReturnError:&error];
    }
    if (service.status == SMAppServiceStatusNotRegistered)
        return true;
    return [service unregisterAndReturnError:&error];
}

bool SmLoginItem::isEnabled() const
{
    return serviceFor(_launcherBundleId).status == SMAppServiceStatusEnabled;
}

std::unique_ptr<LoginItem> makeSystemLoginItem(const QString &, const QString &)
{
    // The launcher's identifier follows the application's own.
    const QString appId = QString::fromNSString(NSBundle.mainBundle.bundleIdentifier);
    return std::make_unique<SmLoginItem>(appId + QStringLiteral(".launchling"));
}
