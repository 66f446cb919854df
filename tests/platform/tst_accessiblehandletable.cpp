// The handle table with plain GObjects standing in for accessible objects:
// it only holds references to them, so whether one is still alive shows
// what the table holds.
#include "platform/accessibility/accessiblehandletable.h"

#include <QTest>

#include <glib-object.h>

#include <algorithm>
#include <vector>

using namespace vocalia;
using Object = GObjectRef<AtspiAccessible>;

namespace {

// An object the test holds one reference to, and which says when it goes.
struct Watched
{
    Watched()
        : ref(Object::adopt(static_cast<AtspiAccessible *>(g_object_new(G_TYPE_OBJECT, nullptr)))),
          object(ref.get())
    {
        g_object_weak_ref(G_OBJECT(object), finalized, &gone);
    }
    ~Watched()
    {
        if (!gone)
            g_object_weak_unref(G_OBJECT(object), finalized, &gone);
    }
    Watched(const Watched &) = delete;
    Watched &operator=(const Watched &) = delete;

    static void finalized(gpointer gone, GObject *) { *static_cast<bool *>(gone) = true; }
    AtspiAccessible *get() const { return object; }

    Object ref;
    AtspiAccessible *object;
    bool gone = false;
};

} // namespace

class TestAccessibleHandleTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sameObjectSameId()
    {
        AccessibleHandleTable table(16);
        Watched parent;
        Watched a;
        Watched b;
        const auto idA = table.remember(a.get(), parent.get(), 3, 42, false);
        QVERIFY(idA != 0);
        QCOMPARE(table.remember(a.get(), parent.get(), 3, 42, false), idA);
        // Found again somewhere else, it is still the control it was.
        QCOMPARE(table.remember(a.get(), nullptr, 7, 43, false), idA);
        const auto idB = table.remember(b.get(), parent.get(), 4, 42, false);
        QVERIFY(idB != 0);
        QVERIFY(idB != idA);
        QCOMPARE(table.size(), std::size_t(2));

        const auto *node = table.node(idA);
        QVERIFY(node);
        QCOMPARE(node->object.get(), a.get());
        QCOMPARE(node->parent.get(), parent.get());
        QCOMPARE(node->index, 3);
        QCOMPARE(node->pid, 42u);
        QCOMPARE(table.node(idB)->object.get(), b.get());
        QCOMPARE(table.node(0), nullptr);
    }

    // A control found once as a RichEdit stays one, whoever finds it later.
    void crlfOnceSetStays_data()
    {
        QTest::addColumn<bool>("first");
        QTest::addColumn<bool>("second");
        QTest::addColumn<bool>("expected");

        QTest::newRow("never") << false << false << false;
        QTest::newRow("first") << true << false << true;
        QTest::newRow("second") << false << true << true;
        QTest::newRow("both") << true << true << true;
    }

    void crlfOnceSetStays()
    {
        QFETCH(bool, first);
        QFETCH(bool, second);
        QFETCH(bool, expected);

        AccessibleHandleTable table(16);
        Watched a;
        const auto id = table.remember(a.get(), nullptr, 0, 42, first);
        QCOMPARE(table.remember(a.get(), nullptr, 0, 42, second), id);
        QCOMPARE(table.node(id)->crlf, expected);
    }

    void nullParent()
    {
        AccessibleHandleTable table(16);
        Watched a;
        const auto id = table.remember(a.get(), nullptr, -1, 42, false);
        QVERIFY(table.node(id));
        QVERIFY(!table.node(id)->parent);
        QCOMPARE(table.node(id)->index, -1);
    }

    // Each node holds its object and parent; forgetting gives them back.
    void holdsWhatItNamesUntilForgotten()
    {
        AccessibleHandleTable table(16);
        Watched parent;
        Watched a;
        Watched b;
        const auto idA = table.remember(a.get(), parent.get(), 0, 42, false);
        const auto idB = table.remember(b.get(), parent.get(), 1, 42, false);
        parent.ref = {};
        a.ref = {};
        b.ref = {};
        QVERIFY(!parent.gone);
        QVERIFY(!a.gone);

        table.forget(idA);
        QVERIFY(a.gone);
        QCOMPARE(table.node(idA), nullptr);
        QVERIFY(!parent.gone);
        QVERIFY(table.node(idB));
        // Forgetting what is not held changes nothing.
        table.forget(idA);
        table.forget(0);
        QCOMPARE(table.size(), std::size_t(1));

        table.forget(idB);
        QVERIFY(b.gone);
        QVERIFY(parent.gone);
        QCOMPARE(table.size(), std::size_t(0));
    }

    // A forgotten object remembered again is a new control: the old handle
    // finds nothing.
    void forgottenObjectGetsANewId()
    {
        AccessibleHandleTable table(16);
        Watched a;
        const auto old = table.remember(a.get(), nullptr, 0, 42, false);
        table.forget(old);
        const auto id = table.remember(a.get(), nullptr, 0, 42, false);
        QVERIFY(id != 0);
        QVERIFY(id != old);
        QCOMPARE(table.node(old), nullptr);
        QCOMPARE(table.node(id)->object.get(), a.get());
    }

    void forgetAll()
    {
        int told = 0;
        AccessibleHandleTable table(16, [&told] { ++told; });
        Watched a;
        Watched b;
        const auto idA = table.remember(a.get(), nullptr, 0, 42, false);
        const auto idB = table.remember(b.get(), a.get(), 0, 42, false);
        a.ref = {};
        b.ref = {};
        table.forgetAll();
        QCOMPARE(told, 1);
        QVERIFY(a.gone);
        QVERIFY(b.gone);
        QCOMPARE(table.node(idA), nullptr);
        QCOMPARE(table.node(idB), nullptr);
        QCOMPARE(table.size(), std::size_t(0));
    }

    void startsAfreshAtItsLimit_data()
    {
        QTest::addColumn<int>("kept");

        QTest::newRow("one") << 1;
        QTest::newRow("two") << 2;
        QTest::newRow("five") << 5;
        // A table keeps at least one.
        QTest::newRow("none asked for") << 0;
    }

    void startsAfreshAtItsLimit()
    {
        QFETCH(int, kept);

        int told = 0;
        AccessibleHandleTable table(kept, [&told] { ++told; });
        const int limit = std::max(kept, 1);
        std::vector<Watched> objects(static_cast<std::size_t>(limit) + 1);
        std::vector<AccessibleHandleTable::Id> ids;
        for (int i = 0; i < limit; ++i)
            ids.push_back(table.remember(objects[i].get(), nullptr, i, 42, false));
        for (int i = 0; i < limit; ++i)
            objects[i].ref = {};
        QCOMPARE(table.size(), std::size_t(limit));
        QCOMPARE(told, 0);
        for (int i = 0; i < limit; ++i)
            QCOMPARE(table.node(ids[i])->object.get(), objects[i].get());
        // Known objects are no new ones: the table stays as it is.
        QCOMPARE(table.remember(objects[0].get(), nullptr, 0, 42, false), ids[0]);
        QCOMPARE(told, 0);

        // The new object's parent is known only through a node that goes
        // as the table starts afresh; the new node holds it all the same.
        Watched &last = objects[limit];
        const auto id = table.remember(last.get(), objects[0].get(), 0, 42, false);
        QCOMPARE(told, 1);
        QCOMPARE(table.size(), std::size_t(1));
        for (int i = 0; i < limit; ++i)
            QCOMPARE(table.node(ids[i]), nullptr);
        for (int i = 1; i < limit; ++i)
            QVERIFY(objects[i].gone);
        QVERIFY(!objects[0].gone);
        QVERIFY(id != 0);
        QVERIFY(std::find(ids.begin(), ids.end(), id) == ids.end());
        QCOMPARE(table.node(id)->object.get(), last.get());
        QCOMPARE(table.node(id)->parent.get(), objects[0].get());

        // Handles go on counting: none handed out before comes back.
        Watched again;
        const auto first = table.remember(again.get(), nullptr, 0, 42, false);
        QVERIFY(std::find(ids.begin(), ids.end(), first) == ids.end());
        QVERIFY(first != id);
        QCOMPARE(told, limit == 1 ? 2 : 1);
    }
};

QTEST_GUILESS_MAIN(TestAccessibleHandleTable)
#include "tst_accessiblehandletable.moc"
