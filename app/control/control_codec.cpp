/*
 * Encodes and decodes control requests and replies as single JSON lines. Enum values travel as
 * names from small tables that are searched in order in both directions. Writing goes through
 * line(), which emits compact JSON, escapes the control characters the JSON writer leaves, and
 * appends a newline. Reading bounds the length, parses once with simdjson only to refuse repeated
 * keys, then parses again with QJsonDocument for the values. Requests are strict about keys,
 * commands and the node, while replies tolerate absent fields but refuse unknown names.
 */
#include "control/control_codec.h"

#include "util/lenient_value.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <array>
#include <set>
#include <simdjson.h>
#include <string_view>
#include <utility>

namespace {

// Pairs each enumerator with its wire name; nameOf and valueOf walk these tables in order.
template<typename E, std::size_t N>
using Names = std::array<std::pair<E, QLatin1StringView>, N>;

const Names<ControlCommand, 4> commandNames{{
    {ControlCommand::status, QLatin1StringView("status")},
    {ControlCommand::connect, QLatin1StringView("connect")},
    {ControlCommand::disconnect, QLatin1StringView("disconnect")},
    {ControlCommand::quit, QLatin1StringView("quit")},
}};

// named() falls back to the first entry for an absent key, but parseReply demands a result, so
// that fallback never applies to ok here.
const Names<ControlResult, 5> resultNames{{
    {ControlResult::ok, QLatin1StringView("ok")},
    {ControlResult::badRequest, QLatin1StringView("bad_request")},
    {ControlResult::unknownNode, QLatin1StringView("unknown_node")},
    {ControlResult::signedOut, QLatin1StringView("signed_out")},
    {ControlResult::failed, QLatin1StringView("failed")},
}};

// An absent phase decodes as off, the first entry.
const Names<VpnPhase, 3> phaseNames{{
    {VpnPhase::off, QLatin1StringView("off")},
    {VpnPhase::connecting, QLatin1StringView("connecting")},
    {VpnPhase::on, QLatin1StringView("on")},
}};

// An absent lang decodes as zh, the first entry.
const Names<AppLang, 2> langNames{{
    {AppLang::zh, QLatin1StringView("zh")},
    {AppLang::en, QLatin1StringView("en")},
}};

template<typename E, std::size_t N>
QString nameOf(const Names<E, N> &names, E value)
{
    // A value missing from the table yields an empty name.
    for (const auto &[each, name] : names) {
        if (each == value)
            return name;
    }
    return {};
}

template<typename E, std::size_t N>
std::optional<E> valueOf(const Names<E, N> &names, const QString &name)
{
    // The match is exact and case-sensitive: "Status" is not a command.
    for (const auto &[each, eachName] : names) {
        if (eachName == name)
            return each;
    }
    return std::nullopt;
}

// About a hundred years.
constexpr qint64 maxElapsedSeconds = qint64(1) << 32;

// Other_Control covers C0, DEL and C1; the line and paragraph separators are added because they
// break lines without belonging to that category.
bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

// The object as one line. The JSON writer escapes only the C0 controls; the
// others (DEL, C1, the line and paragraph separators) can appear only inside
// texts, where \u escapes keep the value and the terminal safe.
QByteArray line(const QJsonObject &object)
{
    const QString json = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    QString safe;
    safe.reserve(json.size());
    for (const QChar c : json) {
        if (isControl(c))
            safe.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
        else
            safe.append(c);
    }
    // The newline ends the line that readControlLine splits on.
    return safe.toUtf8() + '\n';
}

// Whether an object anywhere in the value names a key twice. Which of the
// two a reader takes is left open (QJsonDocument keeps the last in silence),
// so a line that says two things is not read either way.
bool repeatsAKey(simdjson::dom::element value)
{
    if (value.is_object()) {
        // Held here: a range over the temporary result would outlive it.
        const simdjson::dom::object object = value.get_object().value_unsafe();
        // The keys are views into the parser's buffer, valid while the parser lives.
        std::set<std::string_view> keys;
        for (const auto field : object) {
            // The recursion also refuses nested repeats, such as {"a":{"b":1,"b":2}}.
            if (!keys.insert(field.key).second || repeatsAKey(field.value))
                return true;
        }
    } else if (value.is_array()) {
        // Arrays have no keys of their own but may hold objects that do.
        const simdjson::dom::array array = value.get_array().value_unsafe();
        for (const auto item : array) {
            if (repeatsAKey(item))
                return true;
        }
    }
    return false;
}

std::optional<QJsonObject> object(QByteArrayView line)
{
    // An empty view may have no data at all, which the parser may not copy from.
    if (line.isEmpty())
        return std::nullopt;
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    // A parse error or a repeated key refuses the line before Qt reads it.
    if (parser.parse(line.data(), size_t(line.size())).get(root) || repeatsAKey(root))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
    // A top-level array or scalar is refused as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QJsonValue optionalText(const std::optional<QString> &text)
{
    // An absent text is written as JSON null.
    return text ? QJsonValue(*text) : QJsonValue();
}

// A name from the map, defaulting to the first of the table; an unknown name throws.
template<typename E, std::size_t N>
E named(const QVariantMap &map, const QString &key, const Names<E, N> &names)
{
    // An unknown name such as "fr" for lang throws "lang is unknown".
    const QString name = LenientValue::text(map, key, names.front().second);
    const auto value = valueOf(names, name);
    if (!value)
        throw DecodeError(key + QStringLiteral(" is unknown"));
    return *value;
}

std::optional<QVariant> present(const QVariantMap &map, const QString &key)
{
    // An absent key and an explicit JSON null both count as not present.
    const QVariant value = map.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<ControlCommand> controlCommandNamed(const QString &name)
{
    return valueOf(commandNames, name);
}

bool isNodeCode(const QString &code)
{
    // Length is counted in UTF-16 units, from 1 to maxNodeCode, with no control characters.
    return !code.isEmpty() && code.size() <= maxNodeCode &&
           std::none_of(code.cbegin(), code.cend(), isControl);
}

QByteArray encodeRequest(const ControlRequest &request)
{
    QJsonObject object{{QStringLiteral("command"), nameOf(commandNames, request.command)}};
    if (request.node)
        object.insert(QStringLiteral("node"), *request.node);
    return line(object);
}

std::optional<ControlRequest> parseRequest(QByteArrayView line)
{
    // The bound is inclusive, so a line of exactly maxRequestLine bytes is refused.
    if (line.size() >= maxRequestLine)
        return std::nullopt;
    const auto json = object(line);
    if (!json)
        return std::nullopt;
    // Any key beyond these two refuses the whole request.
    static const QSet<QString> keys{QStringLiteral("command"), QStringLiteral("node")};
    for (const QString &key : json->keys()) {
        if (!keys.contains(key))
            return std::nullopt;
    }
    const QJsonValue command = json->value(QStringLiteral("command"));
    if (!command.isString())
        return std::nullopt;
    const auto known = controlCommandNamed(command.toString());
    if (!known)
        return std::nullopt;
    ControlRequest request{*known, std::nullopt};
    const QJsonValue node = json->value(QStringLiteral("node"));
    // A node that is absent is fine for any command; an explicit null is not undefined and is
    // refused below.
    if (node.isUndefined())
        return request;
    // A node is allowed only with connect and must pass isNodeCode.
    if (*known != ControlCommand::connect || !node.isString() || !isNodeCode(node.toString()))
        return std::nullopt;
    request.node = node.toString();
    return request;
}

QByteArray encodeReply(const ControlReply &reply)
{
    // With no node the field is written as null.
    QJsonValue node;
    if (reply.node)
        node = QJsonObject{{QStringLiteral("code"), reply.node->code},
                           {QStringLiteral("name_zh"), reply.node->nameZh},
                           {QStringLiteral("name_en"), reply.node->nameEn}};
    // Every key is always written, with absent optionals as null.
    return line({
        {QStringLiteral("result"), nameOf(resultNames, reply.result)},
        {QStringLiteral("lang"), nameOf(langNames, reply.lang)},
        {QStringLiteral("signed_in"), reply.signedIn},
        {QStringLiteral("phase"), nameOf(phaseNames, reply.phase)},
        {QStringLiteral("node"), node},
        {QStringLiteral("smart_select"), reply.smartSelect},
        {QStringLiteral("elapsed_seconds"), qint64(reply.elapsed.count())},
        {QStringLiteral("latency_ms"),
         reply.latencyMs ? QJsonValue(*reply.latencyMs) : QJsonValue()},
        {QStringLiteral("message"), optionalText(reply.message)},
    });
}

std::optional<ControlReply> parseReply(QByteArrayView line)
{
    if (line.size() >= maxReplyLine)
        return std::nullopt;
    const auto json = object(line);
    if (!json)
        return std::nullopt;
    const QVariantMap map = json->toVariantMap();
    // Without its result a reply says nothing, least of all success.
    if (!present(map, QStringLiteral("result")))
        return std::nullopt;
    try {
        ControlReply reply;
        reply.result = named(map, QStringLiteral("result"), resultNames);
        reply.lang = named(map, QStringLiteral("lang"), langNames);
        reply.signedIn = LenientValue::boolean(map, QStringLiteral("signed_in"), false);
        reply.phase = named(map, QStringLiteral("phase"), phaseNames);
        // A null node stays absent; a present node that is not an object refuses the whole reply.
        if (const auto node = present(map, QStringLiteral("node"))) {
            if (node->metaType().id() != QMetaType::QVariantMap)
                return std::nullopt;
            const QVariantMap fields = node->toMap();
            reply.node = ControlNode{LenientValue::text(fields, QStringLiteral("code")),
                                     LenientValue::text(fields, QStringLiteral("name_zh")),
                                     LenientValue::text(fields, QStringLiteral("name_en"))};
        }
        reply.smartSelect = LenientValue::boolean(map, QStringLiteral("smart_select"), false);
        const qint64 elapsed = LenientValue::integer(map, QStringLiteral("elapsed_seconds"), 0);
        // Beyond this the time would overflow on its way to milliseconds.
        if (elapsed < 0 || elapsed > maxElapsedSeconds)
            return std::nullopt;
        reply.elapsed = std::chrono::seconds(elapsed);
        // latencyMs stays unset unless the key is present, which keeps "not measured" apart from
        // 0.
        if (present(map, QStringLiteral("latency_ms")))
            reply.latencyMs = LenientValue::integer(map, QStringLiteral("latency_ms"), 0);
        if (present(map, QStringLiteral("message")))
            reply.message = LenientValue::text(map, QStringLiteral("message"));
        return reply;
    } catch (const DecodeError &) {
        return std::nullopt;
    }
}
