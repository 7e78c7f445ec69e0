#include "services/nodes_api.h"

#include "util/turn_pacer.h"

#include <stdexcept>

NodesApi::NodesApi(QString baseUrl, BearerAuth auth, std::chrono::milliseconds timeLimit,
                   QObject *parent)
    : QObject(parent)
    , _timeLimit(timeLimit)
    , _httpClient(std::move(baseUrl), std::move(auth), this)
{
}

QCoro::Task<QList<Node>> NodesApi::fetchNodes()
{
    const HttpResponse response =
        co_await _httpClient.send("GET", QStringLiteral("/v1/nodes"), std::nullopt, _timeLimit);
    if (response.status != 200)
        throw std::runtime_error("nodes fetch " + std::to_string(response.status));
    // A large catalogue is parsed in a turn of the event loop of its own, not
    // in the one that took in the reply: each fits in a frame on its own.
    co_await nextTurn();
    co_return Node::listFromReply(response.utf8());
}
