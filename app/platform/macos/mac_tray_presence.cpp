#include "platform/tray_presence.h"

namespace {

// The menu bar always takes status items.
class MenuBarTrayPresence final : public TrayPresence {
public:
    bool present() const override { return true; }
};

} // namespace

std::unique_ptr<TrayPresence> makeTrayPresence()
{
    return std::make_unique<MenuBarTrayPresence>();
}
