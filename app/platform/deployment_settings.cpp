/*
 * Turns the two base URLs the app talks to into checked origins. readDeploymentSettings takes each
 * value from the environment lookup it is given, or the build's default when the variable is unset
 * or empty, and passes it to checkBaseUrl. checkBaseUrl returns either the URL with its path
 * cleared or an error that names the variable. The API URL is checked first, and its error is
 * returned before the web URL is read, so at most one error is reported.
 */
#include "platform/deployment_settings.h"

#include "build_settings.h"
#include "platform/loopback_host.h"

BaseUrlCheck checkBaseUrl(const QString &variable, const QString &text)
{
    const auto rejected = [&variable, &text](const QString &why) {
        return BaseUrlCheck{{},
                            QStringLiteral("%1 \"%2\" is not usable: %3").arg(variable, text, why)};
    };
    // Surrounding spaces are dropped before parsing, and StrictMode makes malformed text invalid
    // rather than repaired. A text without a scheme, such as "example.org", parses with an empty
    // host and is rejected.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return rejected(QStringLiteral("it is not an absolute address with a host"));
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") &&
        !(scheme == QLatin1String("http") && isLoopbackHost(url.host())))
        return rejected(QStringLiteral("it must be https (plain http only on a loopback host)"));
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() ||
        (!url.path().isEmpty() && url.path() != QLatin1String("/")))
        return rejected(QStringLiteral("it must be an origin without path, query or user"));
    QUrl origin = url;
    origin.setPath(QString());
    return {origin, {}};
}

DeploymentSettingsResult
readDeploymentSettings(const std::function<std::optional<QString>(const char *)> &environment)
{
    const auto pick = [&environment](const char *variable, const char *builtIn) {
        const std::optional<QString> value = environment(variable);
        return checkBaseUrl(QLatin1String(variable),
                            value && !value->isEmpty() ? *value : QLatin1String(builtIn));
    };
    const BaseUrlCheck api = pick("VELQUIN_API_BASE_URL", VELQUIN_DEFAULT_API_BASE_URL);
    if (!api.ok())
        return {{}, api.error};
    const BaseUrlCheck web = pick("VELQUIN_WEB_BASE_URL", VELQUIN_DEFAULT_WEB_BASE_URL);
    if (!web.ok())
        return {{}, web.error};
    return {{api.url, web.url}, {}};
}
