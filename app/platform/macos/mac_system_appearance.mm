#include "platform/macos/mac_system_appearance.h"

#import <AppKit/AppKit.h>

@interface VelquinAppearanceObserver : NSObject
@property(nonatomic, assign) MacSystemAppearance *owner;
@end

@implementation VelquinAppearanceObserver
- (void)observeValueForKeyPath:(NSString *)keyPath
                      ofObject:(id)object
                        change:(NSDictionary<NSKeyValueChangeKey, id> *)change
                       context:(void *)context
{
    if (self.owner)
        self.owner->_update();
}

- (void)displayOptionsChanged:(NSNotification *)notification
{
    if (self.owner)
        self.owner->_update();
}
@end

namespace {

NSString *const appearanceKey = @"effectiveAppearance";

bool effectiveAppearanceIsDark()
{
    NSAppearanceName best = [NSApp.effectiveAppearance
        bestMatchFromAppearancesWithNames:@[ NSAppearanceNameAqua, NSAppearanceNameDarkAqua ]];
    return [best isEqualToString:NSAppearanceNameDarkAqua];
}

bool increasedContrast()
{
    return NSWorkspace.sharedWorkspace.accessibilityDisplayShouldIncreaseContrast;
}

} // namespace

MacSystemAppearance::MacSystemAppearance(QObject *parent)
    : SystemAppearance(parent)
    , _dark(effectiveAppearanceIsDark())
    , _highContrast(increasedContrast())
{
    VelquinAppearanceObserver *observer = [[VelquinAppearanceObserver alloc] init];
    observer.owner = this;
    [NSApp addObserver:observer forKeyPath:appearanceKey options:0 context:nullptr];
    [NSWorkspace.sharedWorkspace.notificationCenter
        addObserver:observer
           selector:@selector(displayOptionsChanged:)
               name:NSWorkspaceAccessibilityDisplayOptionsDidChangeNotification
             object:nil];
    _observer = (__bridge_retained void *)observer;
}

MacSystemAppearance::~MacSystemAppearance()
{
    VelquinAppearanceObserver *observer = (__bridge VelquinAppearanceObserver *)_observer;
    observer.owner = nullptr;
    [NSApp removeObserver:observer forKeyPath:appearanceKey];
    [NSWorkspace.sharedWorkspace.notificationCenter removeObserver:observer];
    CFRelease(_observer);
}

void MacSystemAppearance::_update()
{
    const bool dark = effectiveAppearanceIsDark();
    if (dark != _dark) {
        _dark = dark;
        emit darkChanged(dark);
    }
    const bool high = increasedContrast();
    if (high != _highContrast) {
        _highContrast = high;
        emit highContrastChanged(high);
    }
}

std::unique_ptr<SystemAppearance> makeSystemAppearance()
{
    return std::make_unique<MacSystemAppearance>();
}
