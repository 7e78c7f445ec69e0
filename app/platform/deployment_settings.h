#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// A base URL that passed the check, or why it did not.
struct BaseUrlCheck {
    QUrl url;
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Tokens must never cross a network in the clear: a base URL is https, or
// http on a loopback host only, with a host, no path, query or user part.
// The error names the variable the value came from.
BaseUrlCheck checkBaseUrl(const QString &variable, const QString &text);

struct DeploymentSettings {
    QUrl apiBaseUrl;
    QUrl webBaseUrl;
};

// The build's base URLs, each overridden by its environment variable
// (VELQUIN_API_BASE_URL, VELQUIN_WEB_BASE_URL) when that is set. On a bad
// value, error names the variable and start-up must stop.
struct DeploymentSettingsResult {
    DeploymentSettings settings;
    QString error;
};
DeploymentSettingsResult
readDeploymentSettings(const std::function<std::optional<QString>(const char *)> &environment);
