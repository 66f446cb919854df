// Whole conversations through the reader's text chain: a window's text in,
// the texts that are spoken out, kept as golden files. Set
// VOCALIA_UPDATE_GOLDEN=1 to write the files anew after a deliberate change.

#include "base/runstate.h"
#include "dictionaries/dictionaryfile.h"
#include "monitor/conversation.h"
#include "support/fakeeventpump.h"
#include "text/dictionarystore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace vocalia;

// Takes a stored window text for each row through trimming, splitting into new pieces and
// conversion to speakable text, then compares the pieces, as a JSON array, with a stored file. The
// name column picks both files: name.txt goes in and name.spoken.json is expected out. One
// RunState and one event pump serve all steps of a row, and each row starts with fresh ones.
class TestConversationGolden : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void conversations_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("own");
        QTest::addColumn<int>("announce");

        QTest::newRow("AOL instant message") << "AIM_IMessage"
                                             << "aol_message"
                                             << "SurferGirl88"
                                             << "me2" << 0;
        QTest::newRow("AOL chat room") << "AIM_ChatWnd"
                                       << "aol_chat"
                                       << "AOL Chat Room"
                                       << "me2" << 1;
        // This row differs from the other two: it has no own name, and its class is the one that
        // skips trimming below.
        QTest::newRow("MSN conversation") << "IMWindowClass"
                                          << "msn_conversation"
                                          << "Dave"
                                          << "" << 0;
    }

    void conversations()
    {
        QFETCH(QString, windowClass);
        QFETCH(QString, name);
        QFETCH(QString, sender);
        QFETCH(QString, own);
        QFETCH(int, announce);

        const QString dir = QStringLiteral(VOCALIA_GOLDEN_DIR "/");
        QFile input(dir + name + QStringLiteral(".txt"));
        QVERIFY(input.open(QIODevice::ReadOnly));
        // Both rewrites below count on bare line feeds in the file: "a\nb" becomes "a\r\nb" for
        // IMWindowClass and "ab" for the other classes. An input saved with carriage returns would
        // reach the splitter as "\r\r\n".
        QString text = QString::fromUtf8(input.readAll());
        // The MSN text control ends its lines with carriage return and line feed.
        if (windowClass == u"IMWindowClass")
            text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        else
            text.remove(u'\n');

        RunState state;
        test::FakeEventPump pump;
        if (windowClass != u"IMWindowClass") {
            const std::optional<QString> trimmed = monitor::trimConversation(text, windowClass, state, pump);
            QVERIFY(trimmed);
            text = *trimmed;
        }

        bool read = false;
        const text::DictionaryStore acronyms(
            dictionaries::loadDictionaryFile(QStringLiteral(VOCALIA_ACRONYM_FILE), &read));
        // Without this check a missing acronym file would only show as odd differences in the
        // spoken text, or be written into the golden files during an update.
        QVERIFY(read);
        const text::DictionaryStore translations;

        QJsonArray spoken;
        const QStringList pieces =
            monitor::splitNewText(windowClass, text, sender, own, announce, state, pump);
        for (const QString &piece : pieces)
            spoken.append(monitor::speakablePiece(piece, {acronyms, translations}, true,
                                                  monitor::yieldHooks(state, pump)));
        const QByteArray actual = QJsonDocument(spoken).toJson(QJsonDocument::Indented);

        QFile golden(dir + name + QStringLiteral(".spoken.json"));
        // An unset or non-numeric variable reads as 0, so comparing is the default. An update run
        // ends as skipped, not passed, because nothing was compared.
        if (qEnvironmentVariableIntValue("VOCALIA_UPDATE_GOLDEN") == 1) {
            QVERIFY(golden.open(QIODevice::WriteOnly));
            golden.write(actual);
            QSKIP("golden file written");
        }
        QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(golden.fileName()));
        QCOMPARE(QString::fromUtf8(actual), QString::fromUtf8(golden.readAll()));
    }
};

QTEST_GUILESS_MAIN(TestConversationGolden)
#include "tst_conversationgolden.moc"
