/*
 * Checks the two string tables behind AppText. A data-driven test compares each listed key's
 * English and Chinese text, found through a pointer to an AppText member. Other tests cover name
 * insertion, the single shared table per language and its pick helper. The last ones build
 * Providers to check that the language starts as Chinese, that setting the same language emits
 * nothing, and that a new Providers starts as Chinese again.
 */
#include "l10n/app_text.h"
#include "l10n/strings_en.h"
#include "l10n/strings_zh.h"
#include "platform/platform.h"
#include "state/app_providers.h"
#include "state/app_text_holder.h"
#include "state/locale_controller.h"

#include <QSignalSpy>
#include <QTest>

using Key = QString (AppText::*)() const;
// Registers the pointer-to-member type so QTest::addColumn and QFETCH can carry it through the
// data table.
Q_DECLARE_METATYPE(Key)

class TestAppText : public QObject {
    Q_OBJECT

private slots:
    void everyKeyInBothLanguages_data()
    {
        QTest::addColumn<Key>("key");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("zh");
        // Turns the UTF-8 literals into QString, so the Chinese and typographic characters compare
        // correctly against the tables.
        const auto row = [](const char *name, Key key, const char *en, const char *zh) {
            QTest::newRow(name) << key << QString::fromUtf8(en) << QString::fromUtf8(zh);
        };
        row("brand", &AppText::brand, "Velquin", "岚蜥");
        row("tabConnect", &AppText::tabConnect, "Connect", "连接");
        row("tabServers", &AppText::tabServers, "Servers", "节点");
        row("tabStats", &AppText::tabStats, "Stats", "统计");
        row("tabMe", &AppText::tabMe, "Account", "我的");
        row("settingsTitle", &AppText::settingsTitle, "Settings", "设置");
        row("contactTitle", &AppText::contactTitle, "Contact us", "联系我们");
        row("smartSelect", &AppText::smartSelect, "Smart select", "智能选择");
        row("chooseNode", &AppText::chooseNode, "Choose server", "选择节点");
        row("searchPh", &AppText::searchPh, "Search country / city", "搜索国家 / 城市");
        row("connectNow", &AppText::connectNow, "CONNECT", "点击连接");
        row("secure", &AppText::secure, "SECURE", "已加密");
        row("capOff", &AppText::capOff, "Tap to connect", "未连接 \u00b7 轻点连接");
        row("capConnecting", &AppText::capConnecting, "Connecting\u2026", "连接中\u2026");
        row("capOn", &AppText::capOn, "Connected \u00b7 Encrypted", "已连接 \u00b7 网络已加密");
        row("online", &AppText::online, "\u25cf Online", "\u25cf 在线");
        row("offline", &AppText::offline, "\u25cb Offline", "\u25cb 离线");
        row("nodeUnhealthyError", &AppText::nodeUnhealthyError,
            "Current node is unreachable \u2014 reconnect or switch node",
            "当前节点异常\uff0c请重连或更换节点");
        row("nodeUnhealthySwitched", &AppText::nodeUnhealthySwitched,
            "Current node unreachable \u2014 switched automatically",
            "当前节点异常\uff0c已自动切换");
        row("nodeReconnecting", &AppText::nodeReconnecting, "Network unstable, reconnecting\u2026",
            "网络波动\uff0c正在重连\u2026");
        row("noNetwork", &AppText::noNetwork, "No network \u2014 will reconnect when it returns",
            "网络不可用\uff0c恢复后自动重连");
        row("contactIntro", &AppText::contactIntro,
            "Need help? Reach us via any channel below \u2014 usually replies in minutes.",
            "遇到问题?通过以下任一渠道联系我们,通常数分钟内回复\u3002");
        row("contactEmail", &AppText::contactEmail, "Email support", "邮箱客服");
    }
    void everyKeyInBothLanguages()
    {
        QFETCH(Key, key);
        QFETCH(QString, en);
        QFETCH(QString, zh);
        // The same member pointer is called on each language's table, so a row fails if either
        // language's text differs.
        QCOMPARE((AppText::of(AppLang::en).*key)(), en);
        QCOMPARE((AppText::of(AppLang::zh).*key)(), zh);
    }

    void autoConnectingToInsertsTheName()
    {
        // The leading and trailing spaces are kept, so the expected English text shows that the
        // name is inserted as it is, without trimming. That is why there are two spaces after
        // "to".
        const QString name = QStringLiteral(" Tokyo 1 ");
        QCOMPARE(AppText::of(AppLang::en).autoConnectingTo(name),
                 QStringLiteral("Auto-connecting to  Tokyo 1 \u2026"));
        QCOMPARE(AppText::of(AppLang::zh).autoConnectingTo(QStringLiteral("东京")),
                 QStringLiteral("正在自动连接到 东京\u2026"));
    }

    void oneTablePerLanguage()
    {
        // dynamic_cast checks the concrete class behind each language, not just the text it
        // returns.
        QVERIFY(dynamic_cast<const StringsZh *>(&AppText::of(AppLang::zh)));
        QVERIFY(dynamic_cast<const StringsEn *>(&AppText::of(AppLang::en)));
        // Two calls give the same address, so of() hands back one shared table per language rather
        // than a new object each time.
        QCOMPARE(&AppText::of(AppLang::en), &AppText::of(AppLang::en));
        QCOMPARE(AppText::of(AppLang::zh).lang(), AppLang::zh);
        QCOMPARE(AppText::of(AppLang::en).lang(), AppLang::en);
        // pick takes the Chinese value first and the English value second, and returns the one for
        // the table's own language.
        QCOMPARE(AppText::of(AppLang::en).pick(QStringLiteral("中"), QStringLiteral("en")),
                 QStringLiteral("en"));
        QCOMPARE(AppText::of(AppLang::zh).pick(QStringLiteral("中"), QStringLiteral("en")),
                 QStringLiteral("中"));
    }

    void languageStartsChineseAndFollowsTheLocale()
    {
        // A default Platform is enough here. The test relies only on the language the providers
        // start with, which is Chinese.
        Providers providers{Platform()};
        AppTextHolder *text = providers.appTextProvider();
        QCOMPARE(providers.localeProvider()->state(), AppLang::zh);
        QCOMPARE(&text->state(), &AppText::of(AppLang::zh));
        QSignalSpy localeSpy(providers.localeProvider(), &LocaleController::changed);
        QSignalSpy textSpy(text, &AppTextHolder::changed);

        // Setting the language it already has emits changed from neither the locale controller nor
        // the text holder.
        providers.localeProvider()->set(AppLang::zh);
        QCOMPARE(localeSpy.count(), 0);
        QCOMPARE(textSpy.count(), 0);

        providers.localeProvider()->set(AppLang::en);
        // A real change emits exactly one changed from the text holder, and state() then points at
        // the shared English table.
        QCOMPARE(textSpy.count(), 1);
        QCOMPARE(&text->state(), &AppText::of(AppLang::en));
        QCOMPARE(text->state().tabConnect(), QStringLiteral("Connect"));
    }

    void newRunStartsChineseAgain()
    {
        {
            // This inner scope destroys the first Providers before the second is built. Its switch
            // to English must not reach the new one.
            Providers earlier{Platform()};
            earlier.localeProvider()->set(AppLang::en);
        }
        Providers providers{Platform()};
        QCOMPARE(providers.appTextProvider()->state().lang(), AppLang::zh);
    }
};

QTEST_GUILESS_MAIN(TestAppText)
#include "tst_app_text.moc"
