/*
 * Maps a region code to a pre-rendered flag image in resources, or to an empty string for codes
 * without one.
 */
#include "ui/nodes/country_code.h"

#include <QDir>
#include <QSet>
#include <array>

namespace {

// The sizes the flags are rendered at, ahead of time (scripts/render-flags.sh).
constexpr std::array renderedSizes{20, 38};

const QSet<QString> &knownCodes()
{
    // Read once: the codes are the two-letter PNG names found in the largest size's folder.
    static const QSet<QString> codes = [] {
        QSet<QString> found;
        const QDir dir(QStringLiteral(":/flags/%1").arg(renderedSizes.back()));
        for (const QString &file : dir.entryList({QStringLiteral("??.png")}, QDir::Files))
            found.insert(file.left(2));
        return found;
    }();
    return codes;
}

} // namespace

QString CountryCode::flagSource(const QString &region, int size)
{
    const QString code = region.toLower();
    // Lowercasing makes "DE" and "de" alike; anything not two characters long or not among the
    // files has no flag.
    if (code.size() != 2 || !knownCodes().contains(code))
        return {};
    // Takes the smallest rendered size that is at least the asked one: 20 gives 20, 30 gives 38,
    // and 50 falls back to 38.
    int rendered = renderedSizes.back();
    for (int candidate : renderedSizes) {
        if (candidate >= size) {
            rendered = candidate;
            break;
        }
    }
    return QStringLiteral("qrc:/flags/%1/%2.png").arg(rendered).arg(code);
}
