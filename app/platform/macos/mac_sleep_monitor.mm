#include "platform/macos/mac_sleep_monitor.h"

#import <AppKit/AppKit.h>
#include <QPointer>

MacSleepMonitor::MacSleepMonitor(QObject *parent)
    : SleepMonitor(parent)
{
    NSNotificationCenter *center = NSWorkspace.sharedWorkspace.notificationCenter;
    QPointer<MacSleepMonitor> self(this);
    id willSleep = [center addObserverForName:NSWorkspaceWillSleepNotification
                                       object:nil
                                        queue:NSOperationQueue.mainQueue
                                   usingBlock:^(NSNotification *) {
                                     if (self)
                                         self->_announceSleep();
                                   }];
    id didWake = [center addObserverForName:NSWorkspaceDidWakeNotification
                                     object:nil
                                      queue:NSOperationQueue.mainQueue
                                 usingBlock:^(NSNotification *) {
                                   if (self)
                                       self->_announceWake();
                                 }];
    _willSleep = (__bridge_retained void *)willSleep;
    _didWake = (__bridge_retained void *)didWake;
}

MacSleepMonitor::~MacSleepMonitor()
{
    NSNotificationCenter *center = NSWorkspace.sharedWorkspace.notificationCenter;
    [center removeObserver:(__bridge id)_willSleep];
    [center removeObserver:(__bridge id)_didWake];
    CFRelease(_willSleep);
    CFRelease(_didWake);
}

std::unique_ptr<SleepMonitor> makeSleepMonitor()
{
    return std::make_unique<MacSleepMonitor>();
}
