// What a start does with what it learns about a running copy: goes on, ends
// quietly once that copy has come forward, or ends with a message saying
// why it cannot be reached.
#include "base/programinstance.h"
#include "shell/onlycopy.h"
#include "support/scriptedprompts.h"

#include <QtTest>

using vocalia::ProgramInstance;
using vocalia::UserPrompts;
using vocalia::test::ScriptedPrompts;
using Outcome = vocalia::ProgramInstance::Outcome;
Q_DECLARE_METATYPE(vocalia::ProgramInstance::Outcome)

namespace {

class ScriptedInstance : public ProgramInstance
{
public:
    explicit ScriptedInstance(Claim answer) : m_answer(std::move(answer)) {}
    Claim claim() override
    {
        ++claims;
        return m_answer;
    }
    int claims = 0;

private:
    Claim m_answer;
};

} // namespace

class TestOnlyCopy : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startGoesOnOrEnds_data()
    {
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("status"); // -1: the start goes on
        QTest::addColumn<QString>("message");
        QTest::newRow("the one copy") << Outcome::Sole << QString() << -1 << QString();
        QTest::newRow("running copy came forward") << Outcome::HandedOver << QString() << 0 << QString();
        QTest::newRow("running copy does not answer")
            << Outcome::Unreachable << "it does not answer on the session bus" << 1
            << "Vocalia is already running, but the running copy cannot be reached: it does not answer on "
               "the "
               "session bus. Use that copy (its window or tray icon), or end it, before starting Vocalia "
               "again.";
    }
    void startGoesOnOrEnds()
    {
        QFETCH(Outcome, outcome);
        QFETCH(QString, detail);
        QFETCH(int, status);
        QFETCH(QString, message);
        ScriptedInstance instance({outcome, detail});
        ScriptedPrompts prompts;
        const std::optional<int> ended = vocalia::claimOnlyCopy(instance, prompts);
        QCOMPARE(instance.claims, 1);
        QCOMPARE(ended.value_or(-1), status);
        QCOMPARE(prompts.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty())
            QCOMPARE(prompts.messages.first().icon, UserPrompts::Icon::Exclamation);
    }

    // Another copy that cannot be ruled out (no folder for the lock) is no
    // reason to keep the user from the program: a line in the log, no box.
    void unsureStartGoesOnWithALine()
    {
        ScriptedInstance instance(
            {Outcome::Sole, QStringLiteral("the folder /x for its lock cannot be made")});
        ScriptedPrompts prompts;
        QTest::ignoreMessage(
            QtWarningMsg,
            "vocalia: another copy cannot be ruled out: the folder /x for its lock cannot be made");
        QVERIFY(!vocalia::claimOnlyCopy(instance, prompts).has_value());
        QVERIFY(prompts.messages.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOnlyCopy)
#include "tst_onlycopy.moc"
