// The logging categories: their names, debug off and warnings on until a
// rule says otherwise, and the verbose switch that turns on the debug
// messages of every one of them and of nothing else.
#include "base/logcategories.h"

#include <QtTest>

namespace {

Q_LOGGING_CATEGORY(otherPart, "other.part", QtInfoMsg)

using CategoryOf = const QLoggingCategory &(*)();

struct Named
{
    CategoryOf category;
    const char *name;
};

const Named AllCategories[] = {
    {vocalia::logging::monitor, "vocalia.monitor"},
    {vocalia::logging::speech, "vocalia.speech"},
    {vocalia::logging::accessibility, "vocalia.accessibility"},
    {vocalia::logging::notifications, "vocalia.notifications"},
    {vocalia::logging::settings, "vocalia.settings"},
    {vocalia::logging::dbus, "vocalia.dbus"},
    {vocalia::logging::audio, "vocalia.audio"},
    {vocalia::logging::x11, "vocalia.x11"},
    {vocalia::logging::clipboard, "vocalia.clipboard"},
    {vocalia::logging::instance, "vocalia.instance"},
};

} // namespace

class TestLogCategories : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The defaults are what is tested; a developer's own rules would
        // change them.
        if (!qEnvironmentVariableIsEmpty("QT_LOGGING_RULES") ||
            !qEnvironmentVariableIsEmpty("QT_LOGGING_CONF"))
            QSKIP("QT_LOGGING_RULES or QT_LOGGING_CONF is set");
    }

    void namedAndQuietByDefault()
    {
        QSet<QByteArray> names;
        for (const Named &known : AllCategories) {
            const QLoggingCategory &category = known.category();
            QCOMPARE(QByteArray(category.categoryName()), QByteArray(known.name));
            names.insert(category.categoryName());
            QVERIFY2(!category.isDebugEnabled(), known.name);
            QVERIFY2(category.isInfoEnabled(), known.name);
            QVERIFY2(category.isWarningEnabled(), known.name);
            QVERIFY2(category.isCriticalEnabled(), known.name);
        }
        QCOMPARE(names.size(), qsizetype(std::size(AllCategories)));
    }

    // Last: the rules it sets stay for the rest of the process.
    void verboseTurnsOnDebugOfEveryCategoryOnly()
    {
        QVERIFY(!otherPart().isDebugEnabled());
        vocalia::logging::enableVerboseLogging();
        for (const Named &known : AllCategories) {
            QVERIFY2(known.category().isDebugEnabled(), known.name);
            QVERIFY2(known.category().isWarningEnabled(), known.name);
        }
        QVERIFY(!otherPart().isDebugEnabled());
        QVERIFY(otherPart().isWarningEnabled());
        // A debug message now reaches the handler, with its category.
        QTest::ignoreMessage(QtDebugMsg, "a debug line of 3 characters");
        qCDebug(vocalia::logging::speech, "a debug line of %d characters", 3);
    }
};

QTEST_GUILESS_MAIN(TestLogCategories)
#include "tst_logcategories.moc"
