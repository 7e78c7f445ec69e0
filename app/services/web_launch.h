#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <optional>

class ApiClient;
class UrlOpener;

// The web user centre's address: signed in through the ticket when there is
// one, otherwise its start page. The ticket is percent-encoded.
QUrl webUserCenterTarget(const QString &webBaseUrl, const std::optional<QString> &ticket);

// Asks for a one-time sign-in ticket and opens the web user centre in the
// browser: without a ticket its start page. Never throws; false when the
// browser could not be asked to open it.
QCoro::Task<bool> openWebUserCenter(QPointer<ApiClient> client, QString webBaseUrl,
                                    UrlOpener *opener);
