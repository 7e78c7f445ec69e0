#pragma once

#include "models/node.h"
#include "services/bearer_client.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <chrono>

// The node catalogue endpoint, over the bearer path (one renewal and one
// repeat on 401). fetchNodes() yields the backend's list in its order, every
// latency unknown. It throws TransportError when no reply came, a plain
// failure "nodes fetch <status>" for any status but 200 (a 401 that the
// renewal did not cure included), DecodeError for a body that is not a
// catalogue, and whatever the renewal threw. Never logs.
class NodesApi : public QObject {
    Q_OBJECT
public:
    NodesApi(QString baseUrl, BearerAuth auth, std::chrono::milliseconds timeLimit,
             QObject *parent = nullptr);

    QCoro::Task<QList<Node>> fetchNodes();

private:
    std::chrono::milliseconds _timeLimit;
    BearerClient _httpClient;
};
