/*
 * Drains per-user traffic counters from each running node engine and books them into the usage
 * ledger. _collect runs as a coroutine on every timer tick and whenever a credential is withdrawn.
 * The _collecting and _again flags keep one round at a time: a request that arrives during a round
 * makes the loop go again rather than start a second coroutine. _book parses counter names into
 * users, sums each user's uplink and downlink, and books them under the account and device that
 * own the user's credential.
 */
#include "usage_collector.h"

#include "console.h"
#include "database.h"
#include "node_catalogue.h"
#include "node_credentials.h"
#include "node_engine.h"
#include "usage_ledger.h"
#include "user_counter.h"

#include <QDateTime>
#include <QPointer>

UsageCollector::UsageCollector(NodeCatalogue &catalogue, NodeCredentials &credentials,
                               UsageLedger &ledger, QObject *parent)
    : QObject(parent)
    , _catalogue(catalogue)
    , _credentials(credentials)
    , _ledger(ledger)
{
    _timer.setInterval(period);
    connect(&_timer, &QTimer::timeout, this, [this] { _collect(); });
    connect(&_credentials, &NodeCredentials::withdrawn, this, [this] { _collect(); });
    _timer.start();
}

QCoro::Task<> UsageCollector::_collect()
{
    if (_collecting) {
        _again = true;
        co_return;
    }
    _collecting = true;
    // The collector may be destroyed while a round waits on an engine; this pointer turns null
    // then, and the round returns without touching members.
    const QPointer<UsageCollector> self(this);
    do {
        // _again is cleared before each scan, so a request that arrives during this pass makes the
        // loop run once more.
        _again = false;
        // Engines are held by QPointer because one may be deleted while an earlier one is awaited;
        // such an entry is skipped.
        QList<QPointer<NodeEngine>> engines;
        for (const CatalogueNode &node : _catalogue.nodes())
            if (auto *engine = qobject_cast<NodeEngine *>(node.server); engine && engine->running())
                engines.append(engine);
        for (const QPointer<NodeEngine> &engine : engines) {
            if (!engine)
                continue;
            const auto counters = co_await engine->takeUserCounters();
            if (!self)
                co_return;
            // An engine that yields no counters books nothing this round.
            if (counters)
                _book(*counters);
        }
    } while (_again);
    _collecting = false;
}

void UsageCollector::_book(const QHash<QString, qint64> &counters)
{
    struct Moved {
        qint64 up = 0, down = 0;
    };
    QHash<QString, Moved> byUser;
    for (auto it = counters.cbegin(); it != counters.cend(); ++it) {
        const auto counter = UserCounter::fromName(it.key());
        // Names that UserCounter cannot parse are skipped, and so are zero or negative values.
        if (!counter || it.value() <= 0)
            continue;
        Moved &moved = byUser[counter->user];
        (counter->uplink ? moved.up : moved.down) += it.value();
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    try {
        for (auto it = byUser.cbegin(); it != byUser.cend(); ++it)
            if (const auto owner = _credentials.owner(it.key()))
                _ledger.addTraffic(owner->accountId, owner->deviceUuid, now, it->up, it->down);
    } catch (const StorageFailure &failure) {
        // The counters were reset as they were read: this round's bytes are gone.
        consoleLine(QStringLiteral("storage failed while booking what the nodes carried: %1; "
                                   "those bytes are lost")
                        .arg(QString::fromUtf8(failure.what())));
    }
}
