/*
 * Decodes node records from JSON text with simdjson's DOM parser. Both fromJson and listFromReply
 * go through parse, which turns a syntax error into DecodeError, and then through nodeFrom, which
 * walks one object's fields and converts each known key with text or integer. Those helpers return
 * the given fallback on null and throw DecodeError on any other wrong JSON type, so one bad field
 * fails the whole decode. The simdjson elements point into the parser's buffers, so every value is
 * copied into a QString or qint64 before the parser is used again.
 */
#include "models/node.h"

#include <cmath>
#include <limits>
#include <simdjson.h>

// The catalogue can hold thousands of nodes and is parsed on the UI thread,
// so it is read with simdjson straight into the records, one pass per node.
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Every type error leaves through here; e.g. key "port" with "a number" gives the message "port is
// not a number".
[[noreturn]] void wrongType(std::string_view key, const char *expected)
{
    throw DecodeError(
        QStringLiteral("%1 is not %2")
            .arg(QString::fromUtf8(key.data(), qsizetype(key.size())), QLatin1String(expected)));
}

// Null yields the fallback and a string is copied out of the parser as UTF-8; numbers, booleans,
// arrays and objects throw.
QString text(element value, std::string_view key, const QString &fallback)
{
    switch (value.type()) {
    case element_type::NULL_VALUE:
        return fallback;
    case element_type::STRING: {
        const std::string_view view = value.get_string().value_unsafe();
        return QString::fromUtf8(view.data(), qsizetype(view.size()));
    }
    default:
        wrongType(key, "a text");
    }
}

// A JSON number as a whole number, a fraction cut toward zero.
qint64 integer(element value, std::string_view key, qint64 fallback)
{
    switch (value.type()) {
    case element_type::NULL_VALUE:
        return fallback;
    case element_type::INT64:
        return value.get_int64().value_unsafe();
    case element_type::UINT64:
        // Values above the largest qint64 throw instead of wrapping to a negative number.
        if (value.get_uint64().value_unsafe() > quint64(std::numeric_limits<qint64>::max()))
            wrongType(key, "a number");
        return qint64(value.get_uint64().value_unsafe());
    case element_type::DOUBLE: {
        const double number = value.get_double().value_unsafe();
        // Beyond 2^63 the conversion would be undefined.
        if (!std::isfinite(number) || std::abs(number) >= 9.2e18)
            wrongType(key, "a number");
        // Truncation cuts toward zero: 443.9 becomes 443 and -2.5 becomes -2.
        return qint64(std::trunc(number));
    }
    default:
        wrongType(key, "a number");
    }
}

Node nodeFrom(element value)
{
    if (value.type() != element_type::OBJECT)
        throw DecodeError(QStringLiteral("node is not an object"));
    const simdjson::dom::object object = value.get_object().value_unsafe();
    Node node;
    // Unknown keys are skipped, a key that never appears keeps the Node default, and a repeated
    // key ends with its last value since each match overwrites the field.
    for (const auto field : object) {
        const std::string_view key = field.key;
        if (key == "id")
            node.id = text(field.value, key, {});
        else if (key == "region")
            node.region = text(field.value, key, Node().region);
        else if (key == "name_zh")
            node.nameZh = text(field.value, key, {});
        else if (key == "name_en")
            node.nameEn = text(field.value, key, {});
        else if (key == "host")
            node.host = text(field.value, key, {});
        else if (key == "port")
            node.port = integer(field.value, key, 0);
        else if (key == "status")
            node.status = text(field.value, key, Node().status);
    }
    return node;
}

// The returned root stays valid only until this parser parses again.
element parse(simdjson::dom::parser &parser, const QByteArray &json)
{
    element root;
    const auto error = parser.parse(json.constData(), size_t(json.size())).get(root);
    if (error)
        throw DecodeError(
            QStringLiteral("not JSON: %1").arg(QLatin1String(simdjson::error_message(error))));
    return root;
}

} // namespace

// The parser lives for this call only; nodeFrom has copied every value out before it is destroyed.
Node Node::fromJson(const QByteArray &objectText)
{
    simdjson::dom::parser parser;
    return nodeFrom(parse(parser, objectText));
}

QList<Node> Node::listFromReply(const QByteArray &body)
{
    // Kept from one catalogue to the next: a fresh parser allocates and
    // touches megabytes for a large catalogue, which costs more than the
    // parsing itself.
    thread_local simdjson::dom::parser parser;
    const element root = parse(parser, body);
    if (root.type() != element_type::OBJECT)
        throw DecodeError(QStringLiteral("nodes reply is not an object"));
    element nodes;
    const simdjson::dom::object object = root.get_object().value_unsafe();
    // at_key reports an error when "nodes" is absent, so an absent or null entry gives an empty
    // list rather than a throw.
    if (object.at_key("nodes").get(nodes) || nodes.type() == element_type::NULL_VALUE)
        return {};
    if (nodes.type() != element_type::ARRAY)
        throw DecodeError(QStringLiteral("nodes is not an array"));
    const simdjson::dom::array array = nodes.get_array().value_unsafe();
    QList<Node> list;
    list.reserve(qsizetype(array.size()));
    // The first node that fails throws out of the loop, so no partial list is returned.
    for (const element value : array)
        list.append(nodeFrom(value));
    return list;
}

QString Node::pingLabel() const
{
    // Only a pingMs of 1 or more gives a number: 37 gives "37ms", while 0 or a negative value
    // gives the dash.
    return hasLatency() ? QStringLiteral("%1ms").arg(pingMs) : QStringLiteral("—");
}

// Leaves this node untouched and returns a copy in which only pingMs differs.
Node Node::copyWith(qint64 newPingMs) const
{
    Node copy = *this;
    copy.pingMs = newPingMs;
    return copy;
}
