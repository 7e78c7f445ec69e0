/*
 * Checks the selected-node code that Providers keeps under the "selected_node_code" preference,
 * and the effective node that EffectiveNodeHolder derives from the catalogue, live latencies and
 * that code. TestPlatform supplies the preferences and platform. ClientFixture adds a fake backend
 * whose /v1/nodes answer is the catalogue below. isSmartSelectProvider() follows whether the code
 * equals smartSelectCode, which is the value used when nothing usable is stored.
 */
#include "client_fixture.h"
#include "models/node_selection.h"
#include "state/app_providers.h"
#include "state/effective_node_holder.h"
#include "state/nodes_provider.h"
#include "state/selected_node_controller.h"
#include "state/smart_select_holder.h"
#include "test_platform.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

namespace {

// Regions US, JP, JP; nothing measured, no probe target.
FakeAnswer catalogue()
{
    // Two nodes share JP, so a region code has more than one candidate.
    QJsonArray list;
    for (const auto &[id, region] : {std::pair("a", "US"), {"b", "JP"}, {"c", "JP"}})
        list.append(QJsonObject{{QStringLiteral("id"), QString::fromLatin1(id)},
                                {QStringLiteral("region"), QString::fromLatin1(region)}});
    return FakeAnswer::json(200, {{QStringLiteral("nodes"), list}});
}

} // namespace

class TestNodeSelection : public QObject {
    Q_OBJECT

private slots:
    // Rows: anything that is not a non-empty string, including a boolean, loads as the
    // smart-select code AUTO.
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
        TestPlatform test;
        if (stored.isValid())
            test.preferences.values.insert(QStringLiteral("selected_node_code"), stored);
        Providers providers(test.platform);
        SelectedNodeController *selected = providers.selectedNodeCodeProvider();
        QCOMPARE(selected->state(), code);
        QVERIFY(selected->loaded());
        QCOMPARE(providers.isSmartSelectProvider()->state(), code == smartSelectCode);
    }

    void noPreferencesStillLoads()
    {
        TestPlatform test;
        // Without preferences the code still loads its default, and a selection still takes effect
        // in memory.
        test.platform.preferences = nullptr;
        Providers providers(test.platform);
        QCOMPARE(providers.selectedNodeCodeProvider()->state(), smartSelectCode);
        QVERIFY(providers.selectedNodeCodeProvider()->loaded());
        providers.selectedNodeCodeProvider()->select(QStringLiteral("JP"));
        QCOMPARE(providers.selectedNodeCodeProvider()->state(), QStringLiteral("JP"));
    }

    void selectionIsStoredAndSurvivesRestart()
    {
        TestPlatform test;
        const InMemoryPreferences &preferences = test.preferences;
        {
            Providers providers(test.platform);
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
        // A new Providers over the same platform reads HK back from the preferences.
        Providers restarted(test.platform);
        QCOMPARE(restarted.selectedNodeCodeProvider()->state(), QStringLiteral("HK"));

        // Going back to smart select stores the AUTO code itself rather than removing the key.
        restarted.selectedNodeCodeProvider()->select(smartSelectCode);
        QCOMPARE(preferences.values.value(QStringLiteral("selected_node_code")),
                 QVariant(smartSelectCode));
    }

    void readingTheEffectiveNodeLoadsTheCatalogue()
    {
        ClientFixture client(QStringLiteral("t"));
        client.backend.answer("GET", QStringLiteral("/v1/nodes"), catalogue());
        EffectiveNodeHolder *effective = client.providers->effectiveNodeProvider();
        // Before the catalogue arrives the holder shows placeholderNode(). Reading it starts
        // exactly one GET, and the first listed node, a, then appears.
        QCOMPARE(effective->state(), placeholderNode());
        QTRY_COMPARE(effective->state().id, QStringLiteral("a"));
        QCOMPARE(client.backend.hits("GET", QStringLiteral("/v1/nodes")), 1);
    }

    void effectiveNodeFollowsListAndCode()
    {
        ClientFixture client(QStringLiteral("t"));
        client.backend.answer("GET", QStringLiteral("/v1/nodes"), catalogue());
        Providers &providers = *client.providers;
        EffectiveNodeHolder *effective = providers.effectiveNodeProvider();
        NodesNotifier *nodes = providers.nodesProvider();
        SelectedNodeController *selected = providers.selectedNodeCodeProvider();
        QTRY_COMPARE(effective->state().id, QStringLiteral("a"));
        QSignalSpy effectiveSpy(effective, &EffectiveNodeHolder::changed);

        // All three start at latency 0. After a=80, b=40 and c=20, smart select picks c, the
        // lowest.
        nodes->setLivePing(QStringLiteral("a"), 80);
        nodes->setLivePing(QStringLiteral("b"), 40);
        nodes->setLivePing(QStringLiteral("c"), 20);
        QCOMPARE(effective->state().id, QStringLiteral("c"));
        selected->select(QStringLiteral("JP"));
        QCOMPARE(effective->state().id, QStringLiteral("b"));
        // With these figures JP yields b, while lowercase jp yields a rather than the fastest node
        // c.
        selected->select(QStringLiteral("jp"));
        QCOMPARE(effective->state().id, QStringLiteral("a"));
        selected->select(smartSelectCode);
        QCOMPARE(effective->state().id, QStringLiteral("c"));
        // The effective node carries its latency: each change above was one.
        QCOMPARE(effectiveSpy.count(), 6);

        // A live latency above another node's makes that node the effective one.
        nodes->setLivePing(QStringLiteral("c"), 90);
        QCOMPARE(effective->state().id, QStringLiteral("b"));
        // Another node's latency that changes nothing about the choice notifies nobody.
        nodes->setLivePing(QStringLiteral("a"), 85);
        QCOMPARE(effectiveSpy.count(), 7);

        // Logging out empties the catalogue, so the holder falls back to the placeholder.
        awaitTask(providers.authProvider()->logout());
        QCOMPARE(effective->state(), placeholderNode());
        // The selected code alone changes nothing while there is no node.
        effectiveSpy.clear();
        selected->select(QStringLiteral("US"));
        QCOMPARE(effectiveSpy.count(), 0);
        // US is stored as a plain code, so smart select is off even though no node is chosen.
        QVERIFY(!providers.isSmartSelectProvider()->state());
    }
};

QTEST_GUILESS_MAIN(TestNodeSelection)
#include "tst_node_selection.moc"
