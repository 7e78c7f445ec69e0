/*
 * Builds one synthetic catalogue reply up front, then gives each timed step what the earlier steps
 * produced: the parsed list, a latency table for half of its nodes, and the list with those
 * latencies applied. The results are printed at the end, so each timed step's output is read
 * afterwards.
 */
#include "models/node.h"
#include "models/node_list.h"
#include "models/node_selection.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// Times each step the catalogue takes with 10,000 nodes: parsing the reply,
// merging known latencies into a fresh list, applying a measurement, and
// smart select over the result. Each is reported as the median of many runs
// against the 16 ms of one frame.
namespace {

constexpr int nodeCount = 10000;
// An odd count has a single middle value: after sorting, the median is element 15 of the 31 times.
constexpr int runs = 31;

QByteArray catalogueReply()
{
    QByteArray body = "{\"nodes\":[";
    for (int i = 0; i < nodeCount; ++i) {
        // A comma goes before every element but the first, which keeps the array valid JSON.
        if (i)
            body += ',';
        // Every 17th node is under maintenance; for i = 300 the fields are region R100 and host
        // 10.0.1.44.
        body +=
            QStringLiteral(R"({"id":"node-%1","region":"R%2","name_zh":"节点 %1",)"
                           R"("name_en":"Node %1","host":"10.0.%3.%4","port":443,"status":"%5"})")
                .arg(i)
                .arg(i % 200)
                .arg(i / 256)
                .arg(i % 256)
                .arg(i % 17 == 0 ? QStringLiteral("maintenance") : QStringLiteral("up"))
                .toUtf8();
    }
    return body + "]}";
}

double medianMs(const std::function<void()> &step)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char *name, double ms)
{
    std::printf("%-28s %7.2f ms  (%.2f of a 16 ms frame)\n", name, ms, ms / 16.0);
}

} // namespace

int main()
{
    const QByteArray reply = catalogueReply();
    QList<Node> parsed;
    report("parse 10,000 nodes", medianMs([&] { parsed = Node::listFromReply(reply); }));

    QHash<QString, qint64> measured;
    // Only even indices get a latency, 20 + i % 300, so there are 5,000 entries from 20 to 319 ms;
    // i = 302 gives 22.
    for (int i = 0; i < nodeCount; i += 2)
        measured.insert(parsed[i].id, 20 + i % 300);
    const QList<Node> known = applyLatencies(parsed, measured);

    QList<Node> merged;
    report("merge known latencies", medianMs([&] { merged = mergePings(known, parsed); }));
    QList<Node> applied;
    report("apply a measurement", medianMs([&] { applied = applyLatencies(parsed, measured); }));
    Node chosen;
    report("smart select",
           medianMs([&] { chosen = effectiveNode(applied, QStringLiteral("AUTO")); }));
    std::printf("(%lld nodes, fastest %s at %lld ms)\n", static_cast<long long>(merged.size()),
                qPrintable(chosen.id), static_cast<long long>(chosen.pingMs));
    return 0;
}
