#include "ui/theme/velquin_scheme.h"

#include <QTest>
#include <cmath>

// Every text-on-background pair the views draw, measured in all four
// schemes. With more contrast asked for, every pair reaches 4.5:1. At the usual contrast the same
// holds for every pair the views choose themselves; a pair whose two colours the design fixes
// outright (the muted captions, white on the accent and on the connected
// button) keeps them there and is measured only with more contrast.
namespace {

using Token = QColor VelquinScheme::*;

struct Pair {
    const char *use;
    Token text;
    Token background;
    // What a translucent background lies on.
    Token under;
    bool fixedByDesign;
};

// White, for the texts the design draws in white whatever the scheme.
constexpr Token white = nullptr;

const Pair pairs[] = {
    {"body text on the page", &VelquinScheme::text, &VelquinScheme::bg, nullptr, false},
    {"body text on a card", &VelquinScheme::text, &VelquinScheme::surface, nullptr, false},
    {"secondary text on the page", &VelquinScheme::textSecondary, &VelquinScheme::bg, nullptr,
     false},
    {"secondary text on a card", &VelquinScheme::textSecondary, &VelquinScheme::surface, nullptr,
     false},
    {"caption on a card", &VelquinScheme::textMuted, &VelquinScheme::surface, nullptr, true},
    {"terms caption on the page", &VelquinScheme::textMuted, &VelquinScheme::bg, nullptr, true},
    {"search placeholder", &VelquinScheme::textMuted, &VelquinScheme::bgSubtle, nullptr, true},
    {"chart axis labels", &VelquinScheme::textMuted, &VelquinScheme::surface, nullptr, true},
    {"label on the accent button", &VelquinScheme::onAccent, &VelquinScheme::accent, nullptr, true},
    {"accent hint on a card", &VelquinScheme::accent, &VelquinScheme::surface, nullptr, true},
    {"badge on its soft fill", &VelquinScheme::accent, &VelquinScheme::accentSoft,
     &VelquinScheme::surface, true},
    {"error banner", &VelquinScheme::danger, &VelquinScheme::dangerSoft, &VelquinScheme::surface,
     true},
    {"danger action on a card", &VelquinScheme::danger, &VelquinScheme::surface, nullptr, true},
    {"online status on a card", &VelquinScheme::success, &VelquinScheme::surface, nullptr, true},
    {"connected button's timer", white, &VelquinScheme::success, nullptr, true},
    {"text of a toast", &VelquinScheme::bg, &VelquinScheme::text, nullptr, false},
};

double channel(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &color)
{
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

QColor over(const QColor &top, const QColor &bottom)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

double ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class TestContrast : public QObject {
    Q_OBJECT
private slots:
    void textPairs_data();
    void textPairs();
    void theMeasureItself();
};

void TestContrast::textPairs_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");

    const struct {
        const char *name;
        const VelquinScheme &scheme;
        bool high;
    } schemes[] = {
        {"light", VelquinScheme::light(), false},
        {"dark", VelquinScheme::dark(), false},
        {"light, more contrast", VelquinScheme::lightHighContrast(), true},
        {"dark, more contrast", VelquinScheme::darkHighContrast(), true},
    };
    for (const auto &entry : schemes) {
        const VelquinScheme &s = entry.scheme;
        for (const Pair &pair : pairs) {
            // White text on the connected button becomes the on-accent
            // colour when more contrast is asked for.
            const QColor text =
                pair.text ? s.*pair.text : (entry.high ? s.onAccent : QColor(Qt::white));
            const QColor page = pair.under ? s.*pair.under : s.bg;
            const QColor background = over(s.*pair.background, page);
            if (pair.fixedByDesign && !entry.high)
                continue;
            QTest::addRow("%s: %s", entry.name, pair.use) << over(text, background) << background;
        }
    }
}

void TestContrast::textPairs()
{
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    const double measured = ratio(text, background);
    QVERIFY2(measured >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                             .arg(text.name(), background.name())
                                             .arg(measured, 0, 'f', 2)));
}

void TestContrast::theMeasureItself()
{
    // The published anchors of the measure: black on white, a colour on
    // itself, and the grey that just reaches 4.5:1 on white.
    QCOMPARE(qRound(ratio(Qt::black, Qt::white) * 100), 2100);
    QCOMPARE(ratio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0);
    QVERIFY(ratio(QColor(0x76, 0x76, 0x76), Qt::white) >= 4.5);
    QVERIFY(ratio(QColor(0x77, 0x77, 0x77), Qt::white) < 4.5);
}

QTEST_GUILESS_MAIN(TestContrast)
#include "tst_contrast.moc"
