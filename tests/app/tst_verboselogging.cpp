// The debug messages of the real program on standard error: --verbose turns
// on those of every part, QT_LOGGING_RULES those it names and wins where the
// two disagree, and without either none are written. A copied text is told
// by its length, never written out.
#include "support/clipboardowner.h"
#include "support/desktopsession.h"
#include "support/pulseserver.h"
#include "support/vocaliarun.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

using vocalia::PulseServer;
using vocalia::test::ClipboardOwner;
using vocalia::test::DesktopSession;
using vocalia::test::VocaliaRun;

class TestVerboseLogging : public QObject
{
    Q_OBJECT
private:
    DesktopSession m_session;
    PulseServer m_pulse;

    // The categories of the debug lines written.
    static QSet<QString> debugCategories(const QString &errors)
    {
        static const QRegularExpression debugLine(QStringLiteral("^debug (\\S+): "),
                                                  QRegularExpression::MultilineOption);
        QSet<QString> categories;
        for (const QRegularExpressionMatch &match : debugLine.globalMatch(errors))
            categories.insert(match.captured(1));
        return categories;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!m_session.startForTest())
            return;
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.errorString()));
    }

    void debugLinesOnStandardError_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QStringList>("notWritten");
        QTest::addColumn<bool>("onlyThose"); // no other category's debug lines
        const QStringList verbose{QStringLiteral("--verbose")};
        const QString monitor = QStringLiteral("vocalia.monitor");
        const QString speech = QStringLiteral("vocalia.speech");
        QTest::newRow("verbose") << verbose << QString() << QStringList{monitor, speech} << QStringList()
                                 << false;
        QTest::newRow("neither") << QStringList() << QString() << QStringList() << QStringList() << true;
        QTest::newRow("a rule alone") << QStringList() << QStringLiteral("vocalia.speech.debug=true")
                                      << QStringList{speech} << QStringList() << true;
        QTest::newRow("a rule wins over verbose") << verbose << QStringLiteral("vocalia.speech.debug=false")
                                                  << QStringList{monitor} << QStringList{speech} << false;
    }
    void debugLinesOnStandardError()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, rules);
        QFETCH(QStringList, written);
        QFETCH(QStringList, notWritten);
        QFETCH(bool, onlyThose);
        QProcessEnvironment extra;
        // Empty: no rules, also when the test itself was given some.
        extra.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
        extra.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{type} %{category}: %{message}"));
        VocaliaRun vocalia(m_session.environment(), m_pulse);
        vocalia.setArguments(arguments);
        vocalia.keepErrorOutput();
        const QString started = vocalia.start(QStringLiteral("ClipBoard"), {}, extra);
        QVERIFY2(started.isEmpty(), qPrintable(started));

        const QString copied = QStringLiteral("the kettle has boiled over");
        ClipboardOwner owner(m_session);
        QVERIFY(owner.start(copied));
        QTRY_VERIFY2_WITH_TIMEOUT(vocalia.spoken().contains(copied.toUpper()), qPrintable(vocalia.log()),
                                  30000);
        // Once it has ended all it had to say is on standard error.
        QVERIFY(vocalia.stop());
        const QString errors = vocalia.errorOutput();
        const QSet<QString> categories = debugCategories(errors);
        for (const QString &category : written)
            QVERIFY2(categories.contains(category), qPrintable(category + u'\n' + errors));
        for (const QString &category : notWritten)
            QVERIFY2(!categories.contains(category), qPrintable(category + u'\n' + errors));
        if (onlyThose)
            QCOMPARE(categories, QSet<QString>(written.begin(), written.end()));
        // What was copied is the user's: its length is told, not its words.
        QVERIFY2(!errors.contains(copied, Qt::CaseInsensitive), qPrintable(errors));
        if (written.contains(QStringLiteral("vocalia.monitor")))
            QVERIFY2(errors.contains(QStringLiteral("a new text of %1 characters").arg(copied.size())),
                     qPrintable(errors));
    }
};

QTEST_GUILESS_MAIN(TestVerboseLogging)
#include "tst_verboselogging.moc"
