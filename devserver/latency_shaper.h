#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QSocketNotifier;
struct nfq_handle;
struct nfq_q_handle;
struct nfgenmsg;
struct nfq_data;

// Gives each node a real network delay. As root, one iptables rule sends
// the TCP packets that the node ports send on the loopback interface to a
// netfilter queue; this object takes each packet from the queue and lets
// the kernel pass it on once the port's delay has gone by. So connects and
// echoes really take that long, as a distant server's would. Only packets
// from those ports are touched, and the rule is removed when the shaper
// goes away; should the process die first, the rule lets packets pass
// untouched.
class LatencyShaper : public QObject {
    Q_OBJECT
public:
    explicit LatencyShaper(QObject *parent = nullptr);
    ~LatencyShaper() override;

    // Delays what each port sends by its milliseconds. queueNumber must be
    // unique among running shapers. Yields the reason when this machine
    // does not allow it.
    std::optional<QString> enable(const QHash<quint16, int> &delayByPort, quint16 queueNumber);
    void disable();

private:
    static int _onPacket(nfq_q_handle *queue, nfgenmsg *message, nfq_data *packet, void *self);
    void _read();
    bool _iptables(const QString &action);

    QHash<quint16, int> _delayByPort;
    QString _iptablesPath;
    QStringList _rule;
    nfq_handle *_handle = nullptr;
    nfq_q_handle *_queue = nullptr;
    std::unique_ptr<QSocketNotifier> _notifier;
    bool _ruleInstalled = false;
};
