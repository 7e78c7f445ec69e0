#include "app_locator.h"

#import <AppKit/AppKit.h>

QString locateMainApplication()
{
    NSURL *url = NSBundle.mainBundle.bundleURL;
    for (int i = 0; i < 4; ++i)
        url = url.URLByDeletingLastPathComponent;
    return QString::fromNSString(url.path);
}

void openApplication(const QString &path, const QStringList &arguments, std::function<void()> done)
{
    NSMutableArray<NSString *> *args = [NSMutableArray array];
    for (const QString &argument : arguments)
        [args addObject:argument.toNSString()];
    NSWorkspaceOpenConfiguration *configuration = [NSWorkspaceOpenConfiguration configuration];
    configuration.arguments = args;
    configuration.activates = NO;
    configuration.addsToRecentItems = NO;
    // The completion arrives on another queue; hand it back to the main loop.
    [NSWorkspace.sharedWorkspace openApplicationAtURL:[NSURL fileURLWithPath:path.toNSString()]
                                        configuration:configuration
                                    completionHandler:^(NSRunningApplication *, NSError *) {
                                      QMetaObject::invokeMethod(
                                          qApp, [done] { done(); }, Qt::QueuedConnection);
                                    }];
}
