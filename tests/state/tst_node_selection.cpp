#include "models/node_selection.h"
#include "platform/fake/in_memory_preferences.h"
#include "state/app_providers.h"
#include "state/effective_node_holder.h"
#include "state/selected_node_controller.h"
#include "state/smart_select_holder.h"

#include <QSignalSpy>
#include <QTest>

namespace {

Node node(const char *id, const char *region, qint64 pingMs)
{
    Node n;
    n.id = QString::fromLatin1(id);
    n.region = QString::fromLatin1(region);
    n.pingMs = pingMs;
    return n;
}

Platform platformWith(Preferences *preferences)
{
    Platform platform;
    platform.preferences = preferences;
    return platform;
}

} // namespace

class TestNodeSelection : public QObject {
    Q_OBJECT

private slots:
    void storedCodeIsLoaded_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("code");
        QTest::newRow("nothing stored") << QVariant() << QStringLiteral("AUTO");
        QTest::newRow("empty text") << QVariant(QString()) << QStringLiteral("AUTO");
        QTest::newRow("region") << QVariant(QStringLiteral("HK")) << QStringLiteral("HK");
        QTest::newRow("not a text") << QVariant(true) << QStringLiteral("AUTO");
    }
    void storedCodeIsLoaded()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, code);
        InMemoryPreferences preferences;
        if (stored.isValid())
            preferences.values.insert(QStringLiteral("selected_node_code"), stored);
        Providers providers(platformWith(&preferences));
        SelectedNodeController *selected = providers.selectedNodeCodeProvider();
        QCOMPARE(selected->state(), code);
        QVERIFY(selected->loaded());
        QCOMPARE(providers.isSmartSelectProvider()->state(), code == smartSelectCode);
    }

    void noPreferencesStillLoads()
    {
        Providers providers{Platform()};
        QCOMPARE(providers.selectedNodeCodeProvider()->state(), smartSelectCode);
        QVERIFY(providers.selectedNodeCodeProvider()->loaded());
        providers.selectedNodeCodeProvider()->select(QStringLiteral("JP"));
        QCOMPARE(providers.selectedNodeCodeProvider()->state(), QStringLiteral("JP"));
    }

    void selectionIsStoredAndSurvivesRestart()
    {
        InMemoryPreferences preferences;
        {
            Providers providers(platformWith(&preferences));
            SelectedNodeController *selected = providers.selectedNodeCodeProvider();
            QSignalSpy spy(selected, &SelectedNodeController::changed);
            // Watchers see the new code before it is stored.
            connect(selected, &SelectedNodeController::changed, this, [&] {
                QVERIFY(!preferences.values.contains(QStringLiteral("selected_node_code")));
            });
            selected->select(QStringLiteral("HK"));
            QCOMPARE(spy.count(), 1);
            QCOMPARE(selected->state(), QStringLiteral("HK"));
        }
        Providers restarted(platformWith(&preferences));
        QCOMPARE(restarted.selectedNodeCodeProvider()->state(), QStringLiteral("HK"));

        restarted.selectedNodeCodeProvider()->select(smartSelectCode);
        QCOMPARE(preferences.values.value(QStringLiteral("selected_node_code")),
                 QVariant(smartSelectCode));
    }

    void effectiveNodeFollowsListAndCode()
    {
        InMemoryPreferences preferences;
        Providers providers(platformWith(&preferences));
        EffectiveNodeHolder *effective = providers.effectiveNodeProvider();
        SmartSelectHolder *smart = providers.isSmartSelectProvider();
        QSignalSpy effectiveSpy(effective, &EffectiveNodeHolder::changed);
        QSignalSpy smartSpy(smart, &SmartSelectHolder::changed);
        QCOMPARE(effective->state(), placeholderNode());
        QVERIFY(smart->state());

        // The selected code alone changes nothing while there is no node.
        providers.selectedNodeCodeProvider()->select(QStringLiteral("US"));
        QCOMPARE(effectiveSpy.count(), 0);
        QCOMPARE(smartSpy.count(), 1);
        QVERIFY(!smart->state());

        const QList<Node> nodes{node("a", "US", 80), node("b", "JP", 40), node("c", "JP", 20)};
        effective->setNodes(nodes);
        QCOMPARE(effective->state().id, QStringLiteral("a"));
        providers.selectedNodeCodeProvider()->select(QStringLiteral("JP"));
        QCOMPARE(effective->state().id, QStringLiteral("b"));
        providers.selectedNodeCodeProvider()->select(smartSelectCode);
        QCOMPARE(effective->state().id, QStringLiteral("c"));
        QCOMPARE(effectiveSpy.count(), 3);

        // A live latency above another node's makes that node the effective one.
        QList<Node> measured = nodes;
        measured[2] = measured[2].copyWith(90);
        effective->setNodes(measured);
        QCOMPARE(effective->state().id, QStringLiteral("b"));
        // The same result again notifies nobody.
        effective->setNodes(measured);
        QCOMPARE(effectiveSpy.count(), 4);

        effective->setNodes({});
        QCOMPARE(effective->state(), placeholderNode());
    }
};

QTEST_GUILESS_MAIN(TestNodeSelection)
#include "tst_node_selection.moc"
