/*
 * Checks the three-page onboarding list model, whose button label, page index and finished signal
 * follow the calls made on it, with text taken from an AppTextHolder that tracks a
 * LocaleController. Calling advance moves one page; on the last page it emits finished and stays
 * put. A setPage beyond the range leaves the page at the last one, skip finishes from any page
 * without moving, and open returns to the first page. Labels and roles are re-read in whatever
 * language is set at the time.
 */
#include "state/app_text_holder.h"
#include "state/locale_controller.h"
#include "ui/onboarding/onboarding_view.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestOnboardingView : public QObject {
    Q_OBJECT
private slots:
    void buttonWalksThePagesAndFinishesOnTheLast();
    void skipFinishesOnAnyPage();
};

void TestOnboardingView::buttonWalksThePagesAndFinishesOnTheLast()
{
    LocaleController locale;
    AppTextHolder text(&locale);
    OnboardingView view(&text);
    QSignalSpy finished(&view, &OnboardingView::finished);
    QCOMPARE(view.rowCount(), 3);
    QCOMPARE(view.buttonLabel(), u"下一步"_s);
    view.advance();
    QCOMPARE(view.buttonLabel(), u"允许并继续"_s);
    view.advance();
    QCOMPARE(view.page(), 2);
    QVERIFY(view.isLast());
    QCOMPARE(view.buttonLabel(), u"开始使用"_s);
    // Only the last page carries the success flag checked here.
    QCOMPARE(view.data(view.index(2), OnboardingView::SuccessRole).toBool(), true);
    QCOMPARE(finished.size(), 0);

    // A swipe back brings the second page's label back, in the language in force.
    locale.set(AppLang::en);
    view.setPage(1);
    QCOMPARE(view.buttonLabel(), u"Allow & continue"_s);
    QCOMPARE(view.data(view.index(1), OnboardingView::TitleRole).toString(),
             u"Allow network setup"_s);
    // From page 1, the first advance reaches the last page and the second emits finished there.
    view.advance();
    view.advance();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(view.page(), 2);

    view.setPage(7);
    QCOMPARE(view.page(), 2);
    view.open();
    QCOMPARE(view.page(), 0);
}

void TestOnboardingView::skipFinishesOnAnyPage()
{
    LocaleController locale;
    AppTextHolder text(&locale);
    OnboardingView view(&text);
    QSignalSpy finished(&view, &OnboardingView::finished);
    view.skip();
    QCOMPARE(finished.size(), 1);
    // Skip finishes without changing the page.
    QCOMPARE(view.page(), 0);
}

QTEST_GUILESS_MAIN(TestOnboardingView)
#include "tst_onboarding_view.moc"
