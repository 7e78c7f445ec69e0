#pragma once

#include <QHttpServerRequest>
#include <optional>

// Who may use the admin surface: a loopback peer that names a loopback host,
// with no web page of another host behind it, sending JSON labelled as JSON.
// A page on some other site in the developer's browser meets none of these,
// so it can neither change the server's state nor read a sign-up code, not
// even by DNS rebinding (its Host is its own name).
enum class AdminRefusal { foreignPeer, foreignHost, foreignOrigin, notJson };

std::optional<AdminRefusal> adminRefusal(const QHttpServerRequest &request);
