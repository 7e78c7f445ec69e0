/*
 * Turns a method name and its untyped arguments into one of the request variants, checking each
 * argument's exact type instead of converting it. "start" takes a string and "setKillSwitch" takes
 * a bool. "stop" with no value or null is a plain stop; with a map it goes through parseHold,
 * which gives a HoldAllowance or a bad_arguments refusal. holdArguments writes an allowance back
 * in the map shape parseHold accepts, with all three keys present.
 */
#include "platform/engine/engine_request.h"

#include "util/printable.h"

#include <QSet>

namespace EngineRequest {

namespace {

const QString holdKey = QStringLiteral("hold");
const QString allowKey = QStringLiteral("allow");
const QString portKey = QStringLiteral("port");
constexpr quint16 defaultPort = 443;

// Only exact integer types pass, so a double such as 443.0 or the string "443" is refused even
// though either would convert.
bool isInteger(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// An address a packet may be sent to and come back from: one host.
std::optional<QHostAddress> hostAddress(const QVariant &value)
{
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    // Texts over 64 characters are refused before parsing.
    if (text.size() > 64)
        return std::nullopt;
    const QHostAddress address(text);
    // Unparsable text, multicast, broadcast, both unspecified addresses and any address with a
    // scope id (such as "fe80::1%eth0") are refused; loopback and private addresses pass.
    if (address.isNull() || address.isMulticast() || address.isBroadcast() ||
        address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6 ||
        !address.scopeId().isEmpty())
        return std::nullopt;
    return address;
}

std::variant<HoldAllowance, Refused> parseHold(const QVariant &arguments)
{
    const auto refused = [](const QString &why) {
        return Refused{QStringLiteral("bad_arguments"), why};
    };
    if (arguments.metaType().id() != QMetaType::QVariantMap)
        return refused(QStringLiteral("stop takes nothing or one map"));
    const QVariantMap map = arguments.toMap();
    // Unknown keys are refused before any value is read, so a misspelled key fails even when hold
    // is valid.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.key() != holdKey && it.key() != allowKey && it.key() != portKey)
            return refused(QStringLiteral("stop takes only hold, allow and port"));
    }
    const QVariant hold = map.value(holdKey);
    // hold must be the boolean true; a missing key, false, or the text "true" are all refused.
    if (hold.metaType().id() != QMetaType::Bool || !hold.toBool())
        return refused(QStringLiteral("a stop's map must say hold: true"));
    HoldAllowance allowance;
    allowance.port = defaultPort;
    if (map.contains(portKey)) {
        const QVariant port = map.value(portKey);
        // The range is checked on the 64-bit value before narrowing, so 65536 is refused rather
        // than wrapping to 0.
        if (!isInteger(port) || port.toLongLong() < 1 || port.toLongLong() > 65535)
            return refused(QStringLiteral("port must be a number from 1 to 65535"));
        allowance.port = quint16(port.toLongLong());
    }
    if (map.contains(allowKey)) {
        const QVariant allow = map.value(allowKey);
        if (allow.metaType().id() != QMetaType::QVariantList)
            return refused(QStringLiteral("allow must be a list of addresses"));
        const QVariantList list = allow.toList();
        // The limit counts the list as given, before repeats are removed, so 17 entries are
        // refused even if they all name one address.
        if (list.size() > maxAllowed)
            return refused(QStringLiteral("allow names at most %1 addresses").arg(maxAllowed));
        for (const QVariant &entry : list) {
            const auto address = hostAddress(entry);
            if (!address)
                return refused(QStringLiteral("allow takes only addresses of single hosts"));
            // Repeated addresses collapse in first-seen order.
            if (!allowance.addresses.contains(*address))
                allowance.addresses.append(*address);
        }
    }
    return allowance;
}

} // namespace

Parsed parse(const QString &method, const QVariant &arguments)
{
    if (method == QLatin1String("start")) {
        if (arguments.metaType().id() != QMetaType::QString)
            return Refused{QStringLiteral("bad_arguments"), QStringLiteral("start takes one text")};
        return Start{arguments.toString()};
    }
    if (method == QLatin1String("stop")) {
        // An absent argument and an explicit null both mean a stop that does not hold.
        if (!arguments.isValid() || arguments.metaType().id() == QMetaType::Nullptr)
            return Stop{};
        auto hold = parseHold(arguments);
        if (auto *refused = std::get_if<Refused>(&hold))
            return *refused;
        return Stop{std::get<HoldAllowance>(std::move(hold))};
    }
    if (method == QLatin1String("setKillSwitch")) {
        if (arguments.metaType().id() != QMetaType::Bool)
            return Refused{QStringLiteral("bad_arguments"),
                           QStringLiteral("setKillSwitch takes one boolean")};
        return SetKillSwitch{arguments.toBool()};
    }
    // The name is cut to its first 64 characters before it is quoted.
    return Refused{QStringLiteral("not_implemented"),
                   QStringLiteral("unknown method %1").arg(printable(method.left(64)))};
}

QVariant holdArguments(const HoldAllowance &allowance)
{
    QVariantList allow;
    for (const QHostAddress &address : allowance.addresses)
        allow.append(address.toString());
    // The port is written as qint64, an integer type isInteger accepts, and the addresses as
    // strings, so parse reads this map back to the same allowance.
    return QVariantMap{{holdKey, true}, {allowKey, allow}, {portKey, qint64(allowance.port)}};
}

} // namespace EngineRequest
