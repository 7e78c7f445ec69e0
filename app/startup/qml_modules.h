#pragma once

// Keeps the type registrations of our static QML modules in the program. The
// linker drops an archive member nothing refers to, and each registration
// runs from a static initialiser in exactly such a member.
void linkQmlModules();
