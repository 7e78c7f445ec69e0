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
@end

namespace {

NSString *const appearanceKey = @"effectiveAppearance";

bool effectiveAppearanceIsDark()
{
    NSAppearanceName best = [NSApp.effectiveAppearance
        bestMatchFromAppearancesWithNames:@[ NSAppearanceNameAqua, NSAppearanceNameDarkAqua ]];
    return [best isEqualToString:NSAppearanceNameDarkAqua];
}

} // namespace

MacSystemAppearance::MacSystemAppearance(QObject *parent)
    : SystemAppearance(parent)
    , _dark(effectiveAppearanceIsDark())
{
    VelquinAppearanceObserver *observer = [[VelquinAppearanceObserver alloc] init];
    observer.owner = this;
    [NSApp addObserver:observer forKeyPath:appearanceKey options:0 context:nullptr];
    _observer = (__bridge_retained void *)observer;
}

MacSystemAppearance::~MacSystemAppearance()
{
    VelquinAppearanceObserver *observer = (__bridge VelquinAppearanceObserver *)_observer;
    observer.owner = nullptr;
    [NSApp removeObserver:observer forKeyPath:appearanceKey];
    CFRelease(_observer);
}

void MacSystemAppearance::_update()
{
    const bool dark = effectiveAppearanceIsDark();
    if (dark == _dark)
        return;
    _dark = dark;
    emit darkChanged(dark);
}

std::unique_ptr<SystemAppearance> makeSystemAppearance()
{
    return std::make_unique<MacSystemAppearance>();
}
