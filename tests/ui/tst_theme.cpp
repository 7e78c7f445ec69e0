/*
 * Tests for colour-scheme interpolation and for how ThemeController follows or overrides the
 * system appearance. A FixedSystemAppearance that the test can switch is wired into Providers
 * through a Platform, and ViewProviders exposes the ThemeController built on them. Appearance
 * changes flip dark() and emit darkChanged at once, while scheme() eases toward the target, so
 * final colours are checked with QTRY_COMPARE. High contrast comes from the system in every mode,
 * and toggle() writes an explicit mode to the theme-mode provider.
 */
#include "fixed_system_appearance.h"
#include "state/app_providers.h"
#include "state/theme_mode_holder.h"
#include "ui/theme/theme_controller.h"
#include "ui/theme/velquin_scheme.h"
#include "ui/view_providers.h"

#include <QSignalSpy>
#include <QTest>

class TestTheme : public QObject {
    Q_OBJECT
private slots:
    void lerp_data();
    void lerp();
    void lerpMovesEveryChannelAlphaIncluded();

    void followsTheSystemUntilAChoice();
    void systemChangeWhileFollowingIsShownLive();
    void moreContrastHoldsInEveryMode();
    void toggleFlipsTheAppearanceShown_data();
    void toggleFlipsTheAppearanceShown();
};

namespace {

// A run's theme over a system appearance the test switches.
struct ThemeFixture {
    // Member order matters: system is declared first so it exists before providers keep a pointer
    // to it, and views is built last on the finished providers.
    explicit ThemeFixture(bool systemDark)
        : system(systemDark)
        , providers(platformWith(&system))
        , views(&providers)
    {
    }

    // Only systemAppearance is set; every other Platform field keeps its default.
    static Platform platformWith(SystemAppearance *system)
    {
        Platform platform;
        platform.systemAppearance = system;
        return platform;
    }

    ThemeController *theme() { return views.theme(); }

    FixedSystemAppearance system;
    Providers providers;
    ViewProviders views;
};

} // namespace

void TestTheme::lerp_data()
{
    QTest::addColumn<QVariant>("other");
    QTest::addColumn<double>("t");
    QTest::addColumn<VelquinScheme>("expected");

    const VelquinScheme &light = VelquinScheme::light();
    const VelquinScheme &dark = VelquinScheme::dark();
    // At t 0 lerp returns the receiver unchanged, and at t 1 it returns the other scheme.
    QTest::newRow("at 0: the receiver") << QVariant::fromValue(dark) << 0.0 << light;
    QTest::newRow("at 1: the other") << QVariant::fromValue(dark) << 1.0 << dark;
    // A QVariant that holds no VelquinScheme leaves the receiver as it is, even at t 1.
    QTest::newRow("not a scheme") << QVariant(QColor(Qt::red)) << 1.0 << light;
    QTest::newRow("nothing at all") << QVariant() << 0.5 << light;
}

void TestTheme::lerp()
{
    QFETCH(QVariant, other);
    QFETCH(double, t);
    QFETCH(VelquinScheme, expected);
    QCOMPARE(VelquinScheme::light().lerp(other, t), expected);
}

void TestTheme::lerpMovesEveryChannelAlphaIncluded()
{
    // border: 0xFFE6DFD3 in light, 0x1AF2EEE7 in dark.
    const VelquinScheme half =
        VelquinScheme::light().lerp(QVariant::fromValue(VelquinScheme::dark()), 0.5);
    // Each channel is averaged on its own, alpha included: alpha 255 and 26 give 140.5, which
    // rounds to 141, and green 223 and 238 give 230.5, which rounds to 231.
    QCOMPARE(half.border, QColor(236, 231, 221, 141));
    // accent: 0xFFB96A3D to 0xFFCC8B5C, halves rounded away from zero.
    QCOMPARE(half.accent, QColor(195, 123, 77));
}

void TestTheme::followsTheSystemUntilAChoice()
{
    ThemeFixture run(true);
    ThemeController *theme = run.theme();
    QVERIFY(theme->dark());
    QCOMPARE(theme->scheme(), VelquinScheme::dark());

    QSignalSpy schemes(theme, &ThemeController::schemeChanged);
    // Starting from a dark system, choosing light turns the theme away from following the system.
    theme->setDark(false);
    // The appearance flips at once; the colours follow over the change.
    QVERIFY(!theme->dark());
    // Right after the call the colours are still the dark ones; the move to light takes event-loop
    // time.
    QCOMPARE(theme->scheme(), VelquinScheme::dark());
    QTRY_COMPARE(theme->scheme(), VelquinScheme::light());
    // Choosing an appearance does not change the system's own setting.
    QVERIFY(run.system.dark());

    // A choice holds against the system from now on.
    run.system.setDark(false);
    run.system.setDark(true);
    QVERIFY(!theme->dark());
    QCOMPARE(theme->scheme(), VelquinScheme::light());
}

void TestTheme::systemChangeWhileFollowingIsShownLive()
{
    ThemeFixture run(false);
    ThemeController *theme = run.theme();
    QSignalSpy dark(theme, &ThemeController::darkChanged);
    QCOMPARE(theme->scheme(), VelquinScheme::light());

    run.system.setDark(true);
    // darkChanged fires synchronously on each system change while following it.
    QCOMPARE(dark.size(), 1);
    QVERIFY(theme->dark());
    // Back before the change ends: the colours turn round from where they are.
    run.system.setDark(false);
    QCOMPARE(dark.size(), 2);
    // Reversing partway through still settles on the exact light scheme.
    QTRY_COMPARE(theme->scheme(), VelquinScheme::light());
}

void TestTheme::moreContrastHoldsInEveryMode()
{
    ThemeFixture run(false);
    ThemeController *theme = run.theme();
    QSignalSpy high(theme, &ThemeController::highContrastChanged);
    QSignalSpy dark(theme, &ThemeController::darkChanged);

    run.system.setHighContrast(true);
    QCOMPARE(high.size(), 1);
    QVERIFY(theme->highContrast());
    QTRY_COMPARE(theme->scheme(), VelquinScheme::lightHighContrast());
    // A contrast change alone leaves the dark flag and its signal untouched.
    QCOMPARE(dark.size(), 0);

    // A chosen appearance keeps the contrast the system asks for.
    theme->setDark(true);
    QVERIFY(theme->highContrast());
    QTRY_COMPARE(theme->scheme(), VelquinScheme::darkHighContrast());

    run.system.setHighContrast(false);
    QCOMPARE(high.size(), 2);
    // Turning contrast off returns to the plain scheme of the chosen appearance.
    QTRY_COMPARE(theme->scheme(), VelquinScheme::dark());
}

void TestTheme::toggleFlipsTheAppearanceShown_data()
{
    QTest::addColumn<bool>("systemDark");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("expected");

    // The button's glyph follows the appearance shown, so its tap does too.
    const int system = int(ThemeMode::system);
    const int light = int(ThemeMode::light);
    const int dark = int(ThemeMode::dark);
    QTest::newRow("following a light system") << false << system << dark;
    QTest::newRow("following a dark system") << true << system << light;
    // The system is dark here, but the explicit light mode wins, so the toggle goes to dark.
    QTest::newRow("light") << true << light << dark;
    QTest::newRow("dark") << false << dark << light;
}

void TestTheme::toggleFlipsTheAppearanceShown()
{
    QFETCH(bool, systemDark);
    QFETCH(int, mode);
    QFETCH(int, expected);
    ThemeFixture run(systemDark);
    run.providers.themeModeProvider()->set(ThemeMode(mode));
    const bool wasDark = run.theme()->dark();
    run.theme()->toggle();
    // The toggle always stores an explicit mode, even when the mode before was system.
    QCOMPARE(int(run.providers.themeModeProvider()->state()), expected);
    QCOMPARE(run.theme()->dark(), !wasDark);
}

QTEST_GUILESS_MAIN(TestTheme)
#include "tst_theme.moc"
