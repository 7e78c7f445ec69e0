#pragma once

#include <QString>
#include <optional>

// Gives each node a real network delay: as root, with tc and the kernel's
// prio and netem queueing disciplines, packets sent from a node's port on
// the loopback interface wait the node's delay. Only traffic from those
// ports is touched; everything else on loopback passes straight through.
// The setup is removed again when the shaper goes away.
class LatencyShaper {
public:
    static constexpr int maxShapedPorts = 15;

    LatencyShaper() = default;
    ~LatencyShaper();
    LatencyShaper(const LatencyShaper &) = delete;
    LatencyShaper &operator=(const LatencyShaper &) = delete;

    // Yields the reason when delays cannot be added on this machine.
    std::optional<QString> enable();
    // Delays what the port sends by the given time. slot is 0..14.
    bool shape(int slot, quint16 port, int delayMs);
    void disable();

private:
    bool _tc(const QStringList &arguments, QString *output = nullptr) const;

    QString _tcPath;
    bool _installed = false;
};
