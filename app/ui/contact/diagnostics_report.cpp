/*
 * Renders DiagnosticsFacts as the plain-text support report. It opens with a title line, then one
 * "key: value" line per fact with each value passed through printable. A blank line and a marker
 * follow, then the log, split on line breaks, with each of its lines passed through printable too.
 */
#include "ui/contact/diagnostics_report.h"

#include "util/printable.h"

namespace {

QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

} // namespace

QString diagnosticsText(const DiagnosticsFacts &facts)
{
    QStringList lines{QStringLiteral("Velquin diagnostics")};
    const auto add = [&](const QString &key, const QString &value) {
        lines.append(key + QStringLiteral(": ") + printable(value));
    };
    add(QStringLiteral("app"), facts.appVersion);
    add(QStringLiteral("engine"), facts.engine);
    add(QStringLiteral("os"), facts.os);
    add(QStringLiteral("qt"),
        facts.qtRuntime + QStringLiteral(" (built with ") + facts.qtBuild + QLatin1Char(')'));
    add(QStringLiteral("launch at startup"), onOff(facts.settings.autostart));
    add(QStringLiteral("auto-connect"), onOff(facts.settings.autoConnect));
    add(QStringLiteral("smart routing"), onOff(facts.settings.smartRoute));
    add(QStringLiteral("kill switch"), onOff(facts.settings.killSwitch));
    add(QStringLiteral("language"),
        facts.lang == AppLang::zh ? QStringLiteral("zh") : QStringLiteral("en"));
    add(QStringLiteral("appearance"), facts.appearance);
    add(QStringLiteral("node choice"), facts.selectedCode);
    add(QStringLiteral("node order"),
        facts.sort == NodeSort::latency ? QStringLiteral("latency") : QStringLiteral("catalogue"));
    add(QStringLiteral("favourite nodes"), QString::number(facts.favourites));
    add(QStringLiteral("connection"), toString(facts.phase));
    // Region and name are joined with a space, so with both empty the value is a lone space.
    add(QStringLiteral("node"), facts.nodeRegion + QStringLiteral(" ") + facts.nodeName);
    // No message reads "none", not an empty value.
    add(QStringLiteral("message"), facts.message.value_or(QStringLiteral("none")));
    lines.append(QString());
    lines.append(QStringLiteral("--- log of this run ---"));
    // Splitting first keeps the log's own line breaks while printable handles each line's other
    // control characters.
    const QStringList logLines = facts.log.split(QLatin1Char('\n'));
    for (const QString &line : logLines)
        lines.append(printable(line));
    return lines.join(QLatin1Char('\n'));
}
