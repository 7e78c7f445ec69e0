#pragma once

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <chrono>

class NodeCatalogue;
class NodeCredentials;
class UsageLedger;

// Books the bytes the nodes carried for each device. Every few seconds, and
// at once when a credential is withdrawn, it takes the per-user counters of
// every running engine (reset as they are read) into the usage ledger, under
// the device the credential was issued to. One round at a time; a round
// asked for meanwhile runs right after. A node stopped between rounds loses
// what it counted since the last one.
class UsageCollector : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds period{5};

    UsageCollector(NodeCatalogue &catalogue, NodeCredentials &credentials, UsageLedger &ledger,
                   QObject *parent = nullptr);

private:
    QCoro::Task<> _collect();
    void _book(const QHash<QString, qint64> &counters);

    NodeCatalogue &_catalogue;
    NodeCredentials &_credentials;
    UsageLedger &_ledger;
    QTimer _timer;
    bool _collecting = false;
    bool _again = false;
};
