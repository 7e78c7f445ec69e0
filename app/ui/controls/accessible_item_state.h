#pragma once

// Qt 6.4 tells screen readers that every Qt Quick item is enabled, also one
// whose enabled property is false (a sign-in button with empty fields). This
// puts our own accessible interface in front of Qt Quick's: the same in all
// else, it reports a disabled item as disabled (and not focusable), and
// announces the change when an item's enabled property changes. Install it
// before the window's items are created; installing again does nothing.
void installAccessibleItemStates();
