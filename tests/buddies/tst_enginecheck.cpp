#include "base/runstate.h"
#include "buddies/enginecheck.h"
#include "platform/registryfactory.h"
#include "platform/storage/registryfile.h"
#include "support/recordingopener.h"
#include "support/scriptedprompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Lets lists of RegistryValue travel through the QtTest data tables as columns. The macro has to
// stand outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(vocalia::RegistryValue)

using namespace vocalia;
using namespace vocalia::test;

namespace {
const QString keyPath = QString::fromUtf16(engines::KeyPath);
const QString site = QStringLiteral("https://voices.example.org");
const QString restartMessage =
    QStringLiteral("Changes were made to your speech system. Please restart Vocalia!");
const QString missingMessage =
    QStringLiteral("Microsoft Text-to-Speech engine not found.  This program will not function correctly "
                   "without it.  You will now be directed to download from voices.example.org");

// The data is raw bytes, with no closing NUL added, so a test can store text that is not valid
// UTF-8 or has a NUL inside.
RegistryValue text(const QString &name, const QByteArray &data)
{
    return RegistryValue{name, RegistryValue::Kind::Text, data};
}

// The check with everything it talks to, on a registry file in a fresh folder.
struct Rig
{
    QTemporaryDir dir;
    QString fileName = dir.filePath(QStringLiteral("registry.json"));
    // What the last check() read from the key, with the texts.
    QList<EngineCheck::ReadValue> valuesRead;
    ScriptedPrompts prompts;
    RecordingOpener opener;
    RunState state;

    void write(const QList<RegistryValue> &values)
    {
        RegistryFile file(fileName);
        for (const RegistryValue &v : values)
            file.setValue(engines::Root, keyPath, v);
        QVERIFY(file.flush());
    }
    void check()
    {
        RegistryFile registry(fileName);
        EngineCheck check(registry, prompts, opener, state, site);
        check.rearrangeRegistry();
        valuesRead = check.valuesRead();
    }
    // The key as a fresh reader of the file finds it.
    QList<RegistryValue> values() const
    {
        RegistryFile file(fileName);
        QList<RegistryValue> out;
        for (int i = 0;; ++i) {
            const auto v = file.enumValue(engines::Root, keyPath, i);
            if (!v)
                return out;
            out.append(*v);
        }
    }
    QStringList names() const
    {
        QStringList out;
        for (const RegistryValue &v : values())
            out << v.name;
        return out;
    }
};
} // namespace

class TestEngineCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reordersTheKey_data()
    {
        QTest::addColumn<QList<RegistryValue>>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("speechUnavailable");

        const auto a = text(QStringLiteral("Lernout"), "LH engine");
        const auto b = text(QStringLiteral("Festival"), "festival 2.5");
        const auto ms = text(QStringLiteral("MSTTSSyn"), "Microsoft engine");
        const auto ms2 = text(QStringLiteral("MSTTSSyn2"), "second engine");

        // With the engine already in front nothing is written or said, and speech stays available.
        QTest::newRow("engine first: left alone, silently")
            << QList<RegistryValue>{ms, a, b} << QStringList{"MSTTSSyn", "Lernout", "Festival"}
            << QStringList{} << false;
        // Only the engine moves; Lernout and Festival keep their order behind it. Speech counts as
        // unavailable even though the engine is there, since the change asks for a restart.
        QTest::newRow("engine third of three: moved to the front")
            << QList<RegistryValue>{a, b, ms} << QStringList{"MSTTSSyn", "Lernout", "Festival"}
            << QStringList{restartMessage} << true;
        QTest::newRow("engine second: moved to the front")
            << QList<RegistryValue>{a, ms, b} << QStringList{"MSTTSSyn", "Lernout", "Festival"}
            << QStringList{restartMessage} << true;
        // The longer name is accepted as the engine but not renamed: a new MSTTSSyn value goes in
        // front and MSTTSSyn2 stays, so two values become three.
        QTest::newRow("MSTTSSyn2 at index 0 counts as the engine")
            << QList<RegistryValue>{ms2, a} << QStringList{"MSTTSSyn", "MSTTSSyn2", "Lernout"}
            << QStringList{restartMessage} << true;
        // Without an engine the key is left in its old order, and the user is sent to the download
        // page.
        QTest::newRow("engine missing from the key")
            << QList<RegistryValue>{a, b} << QStringList{"Lernout", "Festival"} << QStringList{missingMessage}
            << true;
    }
    void reordersTheKey()
    {
        QFETCH(QList<RegistryValue>, before);
        QFETCH(QStringList, after);
        QFETCH(QStringList, messages);
        QFETCH(bool, speechUnavailable);
        Rig rig;
        rig.write(before);
        rig.check();
        QCOMPARE(rig.names(), after);
        QCOMPARE(rig.prompts.texts(), messages);
        QCOMPARE(rig.state.speechUnavailable, speechUnavailable);
        // Every value that was there keeps its data.
        for (const RegistryValue &v : before)
            QVERIFY(rig.values().contains(v));
        // The browser may open only when the engine is missing. In that row both sides are false:
        // the targets are not empty, and the messages do not differ from the missing message.
        QCOMPARE(rig.opener.targets.isEmpty(), messages != QStringList{missingMessage});
    }

    void theLastEngineNameGivesTheData()
    {
        Rig rig;
        // Both MSTTSSyn2 in row 0 and MSTTSSyn in row 2 count as the engine, and the later one
        // supplies the data. As a MSTTSSyn value already exists, it is moved rather than added,
        // and the key stays at three values.
        rig.write({text(QStringLiteral("MSTTSSyn2"), "from the second"), text(QStringLiteral("Other"), "x"),
                   text(QStringLiteral("MSTTSSyn"), "the real one")});
        rig.check();
        const auto values = rig.values();
        QCOMPARE(values.size(), 3);
        QCOMPARE(values[0], text(QStringLiteral("MSTTSSyn"), "the real one"));
        QCOMPARE(values[1], text(QStringLiteral("MSTTSSyn2"), "from the second"));
        // Every value is read, with its text.
        QCOMPARE(rig.valuesRead.size(), 3);
        // The values read keep the order from before the move, so the engine is still at index 2
        // here although it is now first in the file.
        QCOMPARE(rig.valuesRead[2].text, QStringLiteral("the real one"));
    }

    void missingKeySendsTheUserToTheDownloadPage()
    {
        // Nothing is written, so there is no file and no key. The check treats that like a key
        // without the engine.
        Rig rig;
        rig.check();
        QCOMPARE(rig.prompts.texts(), QStringList{missingMessage});
        QCOMPARE(rig.prompts.messages[0].icon, UserPrompts::Icon::Critical);
        QCOMPARE(rig.opener.targets, QStringList{site + QStringLiteral("/tts.htm")});
        QVERIFY(rig.state.speechUnavailable);
    }

    void aLocalSiteIsNamedByItsFolder()
    {
        Rig rig;
        RegistryFile registry(rig.fileName);
        EngineCheck(registry, rig.prompts, rig.opener, rig.state,
                    QStringLiteral("file:///opt/vocalia/bin/site"))
            .rearrangeRegistry();
        QVERIFY(rig.prompts.texts().value(0).endsWith(QStringLiteral("download from /opt/vocalia/bin/site")));
        QCOMPARE(rig.opener.targets, QStringList{QStringLiteral("file:///opt/vocalia/bin/site/tts.htm")});
    }

    void aFailingBrowserIsReported()
    {
        Rig rig;
        rig.opener.succeeds = false;
        rig.check();
        // The failure comes as a second message after the first. The list stands in parentheses
        // because the macro would otherwise split its arguments at the comma inside the braces.
        QCOMPARE(
            rig.prompts.texts(),
            (QStringList{missingMessage, QStringLiteral("Error Executing Application or File Not Found")}));
    }

    void everyByteSurvivesTheReordering()
    {
        QByteArray binary;
        for (int i = 0; i < 256; ++i)
            binary.append(char(i));
        // At 5003 bytes this is over the limit for reading a value as text, so it can only survive
        // if the move copies the raw data.
        const QByteArray longText = QByteArray(5000, 'x') + "end";
        const QByteArray notUtf8("caf\xe9 \xff\xfe", 7);
        const QByteArray withNul("before\0after", 12);
        const QList<RegistryValue> before = {
            RegistryValue{QStringLiteral("Binary engine"), RegistryValue::Kind::Binary, binary},
            text(QStringLiteral("Long"), longText),
            text(QStringLiteral("Latin-1"), notUtf8),
            text(QStringLiteral("Nul inside"), withNul),
            text(QStringLiteral("Empty"), QByteArray()),
            text(QStringLiteral("Ünïcødé ✓ / \\ \" ="), "multi\nline\ttext"),
            text(QStringLiteral("MSTTSSyn"), "engine"),
        };
        Rig rig;
        rig.write(before);
        rig.check();
        // The engine comes first and the other six follow in their old order, with name, kind and
        // data unchanged.
        QList<RegistryValue> expected = {before.last()};
        expected.append(before.mid(0, before.size() - 1));
        QCOMPARE(rig.values(), expected);
        // What the program reads as text: nothing for what is not text or too
        // long, up to the NUL otherwise.
        QCOMPARE(rig.valuesRead[0].text, QString());
        QCOMPARE(rig.valuesRead[1].text, QString());
        QCOMPARE(rig.valuesRead[3].text, QStringLiteral("before"));
        QCOMPARE(rig.valuesRead[5].text, QStringLiteral("multi\nline\ttext"));
    }

    void readRegistryTextLimits_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("read");
        QTest::newRow("short") << QByteArray("abc") << "abc";
        // The limit is 2048 bytes including the closing NUL: 2047 + 1 just fits, 2048 + 1 does
        // not. Text that is too long reads as empty, not as its first 2047 bytes.
        QTest::newRow("2047 bytes fit with the NUL")
            << QByteArray(2047, 'a') << QString(2047, QLatin1Char('a'));
        QTest::newRow("2048 bytes do not fit") << QByteArray(2048, 'a') << QString();
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void readRegistryTextLimits()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, read);
        Rig rig;
        RegistryFile registry(rig.fileName);
        // No flush is needed, since the value is read back through the same RegistryFile object.
        registry.setValue(engines::Root, keyPath, text(QStringLiteral("v"), data));
        QCOMPARE(readRegistryText(registry, engines::Root, keyPath, QStringLiteral("v")), read);
        // An absent value, an absent key and an empty value all read as an empty text, so a caller
        // cannot tell them apart by the result.
        QCOMPARE(readRegistryText(registry, engines::Root, keyPath, QStringLiteral("absent")), QString());
        QCOMPARE(
            readRegistryText(registry, engines::Root, QStringLiteral("No\\Such\\Key"), QStringLiteral("v")),
            QString());
    }

    void writeRegistryValueKeepsPlacesAndReachesTheDisk()
    {
        Rig rig;
        RegistryFile registry(rig.fileName);
        QVERIFY(
            writeRegistryValue(registry, engines::Root, keyPath, QStringLiteral("A"), QStringLiteral("1")));
        QVERIFY(
            writeRegistryValue(registry, engines::Root, keyPath, QStringLiteral("B"), QStringLiteral("2")));
        QVERIFY(
            writeRegistryValue(registry, engines::Root, keyPath, QStringLiteral("A"), QStringLiteral("3")));
        // Writing A again replaces its data in place, so it stays ahead of B. The names come from
        // a newly opened file while the first object still lives and without a flush in this test,
        // so writeRegistryValue() itself brings the value to the disk.
        QCOMPARE(rig.names(), (QStringList{"A", "B"}));
        QCOMPARE(rig.values().value(0).data, QByteArray("3"));
        // Key paths ignore case, as the registry's do.
        QVERIFY(RegistryFile(rig.fileName).keyExists(engines::Root, keyPath.toUpper()));
        // The root is part of a key's identity: the same path under the current user is another
        // key.
        QVERIFY(!RegistryFile(rig.fileName).keyExists(RegistryRoot::CurrentUser, keyPath));
    }

    void aDamagedFileIsKeptAndMadeAgain_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{ this is not json");
        QTest::newRow("binary garbage") << QByteArray("\x00\x01\x02\xff\xfe", 5);
        QTest::newRow("another program's JSON") << QByteArray(R"({"name": "something else"})");
        QTest::newRow("a value without data") << QByteArray(
            R"({"format":"vocalia-registry","version":1,"keys":[{"path":"HKEY_LOCAL_MACHINE\\SOFTWARE\\Voice\\TextToSpeech\\Engine","values":[{"name":"MSTTSSyn","type":"text"}]}]})");
        QTest::newRow("bad base64") << QByteArray(
            R"({"format":"vocalia-registry","version":1,"keys":[{"path":"K","values":[{"name":"v","type":"binary","base64":"!!!"}]}]})");
        QTest::newRow("a name twice") << QByteArray(
            R"({"format":"vocalia-registry","version":1,"keys":[{"path":"K","values":[{"name":"v","type":"text","text":"a"},{"name":"v","type":"text","text":"b"}]}]})");
    }
    void aDamagedFileIsKeptAndMadeAgain()
    {
        QFETCH(QByteArray, content);
        Rig rig;
        {
            QFile file(rig.fileName);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        auto registry = createRegistry(rig.fileName, true);
        QVERIFY(registry->problem().contains(QStringLiteral("could not be read")));
        // The damaged file is still there, byte for byte, under another name.
        const QStringList kept = QDir(rig.dir.path()).entryList({QStringLiteral("registry.json.damaged-*")});
        QCOMPARE(kept.size(), 1);
        QFile copy(rig.dir.filePath(kept.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), content);
        // A fresh key lists the installed engine; the check says what happened
        // and then passes.
        EngineCheck(*registry, rig.prompts, rig.opener, rig.state, site).rearrangeRegistry();
        QCOMPARE(rig.prompts.messages.size(), 1);
        QCOMPARE(rig.prompts.messages[0].icon, UserPrompts::Icon::Exclamation);
        QVERIFY(!rig.state.speechUnavailable);
        QCOMPARE(rig.names(), QStringList{"MSTTSSyn"});
    }

    void tenThousandValues()
    {
        Rig rig;
        QList<RegistryValue> before;
        for (int i = 0; i < 10000; ++i)
            before.append(text(QStringLiteral("Engine %1").arg(i), QByteArray::number(i * 7919)));
        before.append(text(QStringLiteral("MSTTSSyn"), "last"));
        rig.write(before);
        rig.check();
        const QList<RegistryValue> after = rig.values();
        QCOMPARE(after.size(), 10001);
        QCOMPARE(after.first(), before.last());
        QCOMPARE(after.mid(1), before.mid(0, 10000));
        QCOMPARE(rig.prompts.texts(), QStringList{restartMessage});
    }

    void anUnwritableFileIsReportedNotClaimed()
    {
        Rig rig;
        rig.write({text(QStringLiteral("Other"), "o"), text(QStringLiteral("MSTTSSyn"), "m")});
        RegistryFile registry(rig.fileName);
        // The file's folder goes away under it: nothing can be written.
        const QString moved = rig.fileName + QStringLiteral(".moved");
        QVERIFY(QFile::rename(rig.fileName, moved));
        QVERIFY(QDir().mkdir(rig.fileName)); // a folder where the file was
        EngineCheck(registry, rig.prompts, rig.opener, rig.state, site).rearrangeRegistry();
        QCOMPARE(rig.prompts.messages.size(), 1);
        QCOMPARE(rig.prompts.messages[0].icon, UserPrompts::Icon::Critical);
        QVERIFY(rig.prompts.messages[0].text.startsWith(
            QStringLiteral("Your speech system could not be changed")));
        QVERIFY(rig.state.speechUnavailable);
        // What was on disk is untouched.
        QVERIFY(QDir().rmdir(rig.fileName));
        QVERIFY(QFile::rename(moved, rig.fileName));
        QCOMPARE(rig.names(), (QStringList{"Other", "MSTTSSyn"}));
    }

    void theKeyListsTheInstalledEngines_data()
    {
        QTest::addColumn<QList<RegistryValue>>("before");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("speechUnavailable");
        const auto other = text(QStringLiteral("Other"), "o");
        const auto ms = text(QStringLiteral("MSTTSSyn"), "m");
        QTest::newRow("first start with espeak-ng")
            << QList<RegistryValue>{} << true << QStringList{"MSTTSSyn"} << false;
        QTest::newRow("first start without") << QList<RegistryValue>{} << false << QStringList{} << true;
        QTest::newRow("espeak-ng removed")
            << QList<RegistryValue>{ms, other} << false << QStringList{"Other"} << true;
        QTest::newRow("espeak-ng added after another engine")
            << QList<RegistryValue>{other} << true << QStringList{"MSTTSSyn", "Other"} << true;
        QTest::newRow("already listed keeps its data")
            << QList<RegistryValue>{ms} << true << QStringList{"MSTTSSyn"} << false;
    }
    void theKeyListsTheInstalledEngines()
    {
        QFETCH(QList<RegistryValue>, before);
        QFETCH(bool, installed);
        QFETCH(QStringList, after);
        QFETCH(bool, speechUnavailable);
        Rig rig;
        if (!before.isEmpty())
            rig.write(before);
        auto registry = createRegistry(rig.fileName, installed);
        EngineCheck(*registry, rig.prompts, rig.opener, rig.state, site).rearrangeRegistry();
        QCOMPARE(rig.names(), after);
        QCOMPARE(rig.state.speechUnavailable, speechUnavailable);
        if (!speechUnavailable)
            QVERIFY(rig.prompts.messages.isEmpty());
        if (before.contains(text(QStringLiteral("MSTTSSyn"), "m")) && installed)
            QCOMPARE(rig.values().value(0).data, QByteArray("m"));
    }
};

// This main() makes no application object. A test added here that needs one, for timers or an
// event loop, would need QTEST_MAIN instead.
QTEST_APPLESS_MAIN(TestEngineCheck)
#include "tst_enginecheck.moc"
