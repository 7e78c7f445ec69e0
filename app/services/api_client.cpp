/*
 * Wraps the bearer client so that each request runs under one time limit and ends as a successful
 * HttpResponse or an AuthApiException. getJson, postJson and del all go through _send, which
 * serialises the body and maps failures.
 */
#include "services/api_client.h"

#include "platform/secure_storage.h"
#include "services/auth_api_exception.h"

#include <QJsonDocument>

ApiClient::ApiClient(QString baseUrl, BearerAuth auth, std::chrono::milliseconds timeLimit,
                     QObject *parent)
    : QObject(parent)
    , _timeLimit(timeLimit)
    , _httpClient(std::move(baseUrl), std::move(auth), this)
{
}

QCoro::Task<HttpResponse> ApiClient::_send(QByteArray method, QString path,
                                           std::optional<QJsonObject> body)
{
    std::optional<QByteArray> payload;
    // Only POST sends a body, compacted; a GET or DELETE never sends one.
    if (method == "POST" && body)
        payload = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    HttpResponse response;
    try {
        response = co_await _httpClient.send(method, path, payload, _timeLimit);
    } catch (const TransportError &error) {
        throw AuthApiException::network(QString::fromStdString(error.what()));
    } catch (const SecureStorageError &error) {
        // The renewal could not read the stored refresh token.
        throw AuthApiException::network(QString::fromStdString(error.what()));
    }
    // A status outside success is raised only after the transport returns, carrying the response.
    if (!response.isSuccess())
        throw AuthApiException::fromResponse(response);
    co_return response;
}

QCoro::Task<QJsonObject> ApiClient::getJson(QString path)
{
    co_return (co_await _send("GET", path, std::nullopt)).jsonObject();
}

QCoro::Task<QJsonObject> ApiClient::postJson(QString path, std::optional<QJsonObject> body)
{
    co_return (co_await _send("POST", path, body)).jsonObject();
}

QCoro::Task<> ApiClient::del(QString path)
{
    co_await _send("DELETE", path, std::nullopt);
}
