// Many senders: every one of them is spoken in the voice stored for them,
// whether the source lists its buddies at the switch (AOL's buddy list
// window, MSN's contacts) or they join the list as they speak (Pidgin,
// desktop notifications), and a stored list of 100,000 buddies loads whole.
#include "platform/storage/inisettingsstore.h"
#include "support/chatclients.h"
#include "support/programrig.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

namespace {

const QString AolIm = QStringLiteral("AOL IM");
const QString Msn = QStringLiteral("MSN");
const QString Pidgin = QStringLiteral("Pidgin");
const QString Notifications = QStringLiteral("Desktop notifications");

QString buddy(int n)
{
    return QStringLiteral("buddy %1").arg(n);
}

// Each buddy's own speed, pitch and voice (one of the stand-in engine's).
QString storedVoice(int n)
{
    static const QStringList voices{QStringLiteral("English (America)"),
                                    QStringLiteral("English (Great Britain)"), QStringLiteral("German")};
    return QStringLiteral("%1/%2/%3").arg(80 + n % 371).arg(n % 101).arg(voices[n % 3]);
}

QString voiceKey(const QString &letter, int n)
{
    return QStringLiteral("BuddyVoice^") + letter + u'^' + buddy(n);
}

bool listsAtTheSwitch(const QString &source)
{
    return source == AolIm || source == Msn;
}

// A program on one source. AOL IM and MSN list buddies 1 to listed at the
// switch; Pidgin's window shows one conversation.
struct SendersRig : ProgramRig
{
    QString source;
    ChatClients clients{desktop};
    WindowHandle pidginView = NoWindow;

    SendersRig(const QString &caption, int listed, SettingsStore *settings = nullptr)
        : ProgramRig(settings), source(caption)
    {
        QStringList buddies;
        for (int n = 1; n <= listed; ++n)
            buddies << buddy(n);
        if (source == AolIm)
            clients.openAolBuddyList(QStringLiteral("me2"), buddies);
        desktop.messengerRunning = source == Msn;
        desktop.contacts = buddies;
        if (source == Pidgin)
            pidginView =
                desktop.addView(desktop.addWindow(Pidgin, QStringLiteral("#test")), QStringLiteral("#test"));
        store.values.insert(QStringLiteral("TB"), source);
    }
    // Started, and a first pass made: what the clients show then is old.
    Program &begin()
    {
        Program &p = start();
        p.state().richEditClass = QStringLiteral("RichEdit20W");
        pass();
        return p;
    }
    void pass() { program->pollSource(); }
    // Buddy n sends a message, and the reader passes over it.
    void say(int n)
    {
        const QString text = QStringLiteral("message %1").arg(n);
        if (source == Pidgin) {
            const QString shown = desktop.textOf(pidginView);
            desktop.setText(pidginView, shown + QStringLiteral("\n(01:42:56) %1: %2").arg(buddy(n), text));
        } else if (source == Notifications) {
            notifications.post(QStringLiteral("Signal"), buddy(n), text);
        } else {
            Conversation c = clients.open(source == Msn ? ClientKind::Msn : ClientKind::AolIm, buddy(n));
            pass();
            clients.say(c, buddy(n), text);
        }
        pass();
    }
};

} // namespace

class TestManySenders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void laterSendersSpeakInTheirStoredVoice_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<int>("sender");
        for (const auto &[source, letter] :
             {std::pair{AolIm, "A"}, {Msn, "M"}, {Pidgin, "P"}, {Notifications, "N"}}) {
            for (const int sender : {257, 1000})
                QTest::addRow("%s, sender %d", qPrintable(source), sender)
                    << source << QString::fromLatin1(letter) << sender;
        }
    }
    // Listed sources: the sender is the last of those listed. The others:
    // every sender up to them speaks once, in turn.
    void laterSendersSpeakInTheirStoredVoice()
    {
        QFETCH(QString, source);
        QFETCH(QString, letter);
        QFETCH(int, sender);
        const bool listed = listsAtTheSwitch(source);
        SendersRig rig(source, listed ? sender : 0);
        for (int n = 1; n <= sender; ++n)
            rig.store.values.insert(voiceKey(letter, n), storedVoice(n));
        Program &p = rig.begin();
        QStringList expected;
        for (int n = listed ? sender : 1; n <= sender; ++n) {
            rig.say(n);
            expected << storedVoice(n);
        }
        QCOMPARE(rig.speech.spokenAs, expected);
        QCOMPARE(rig.speech.spoken.last(), QStringLiteral("MESSAGE %1").arg(sender));
        QCOMPARE(p.buddyList.count(), sender);
        QCOMPARE(p.buddyList.indexOf(buddy(sender)), sender - 1);
        QCOMPARE(p.buddyList.currentIndex(), sender - 1);

        // Its row can be muted like any other.
        p.buddyList.pick(sender - 1);
        p.toggleMute();
        QVERIFY(p.voices().muteDown());
        QVERIFY(!p.applySenderVoice(buddy(sender)));
    }

    void storedBuddyListOf100000Senders_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("letter");
        QTest::newRow("AOL buddy list window") << AolIm << "A";
        QTest::newRow("MSN contacts") << Msn << "M";
    }
    // Every stored voice is loaded and the file keeps every one of them;
    // the last buddy is heard, and saving a voice for them changes theirs
    // alone.
    void storedBuddyListOf100000Senders()
    {
        QFETCH(QString, source);
        QFETCH(QString, letter);
        constexpr int Buddies = 100000;
        QTemporaryDir home;
        const QString file = home.filePath(QStringLiteral("Vocalia!.ini"));
        {
            QSettings ini(file, QSettings::IniFormat);
            ini.beginGroup(QStringLiteral("Settings"));
            ini.setValue(QStringLiteral("TB"), source);
            for (int n = 1; n <= Buddies; ++n)
                ini.setValue(IniSettingsStore::encodeKey(voiceKey(letter, n)), storedVoice(n));
        }
        IniSettingsStore settings(file);
        SendersRig rig(source, Buddies, &settings);
        Program &p = rig.begin();
        QCOMPARE(p.sourceName(), source);
        QVERIFY(rig.prompts.messages.isEmpty());
        QCOMPARE(p.buddyList.count(), Buddies);
        for (int n = 1; n <= Buddies; ++n) {
            QCOMPARE(p.buddyList.text(n - 1), buddy(n));
            QVERIFY(p.applySenderVoice(buddy(n)));
            QCOMPARE(rig.speech.voiceSettings(), storedVoice(n));
        }

        // Another buddy's voice is on the engine when the last one speaks.
        QVERIFY(p.applySenderVoice(buddy(1)));
        rig.say(Buddies);
        QCOMPARE(rig.speech.spokenAs, QStringList{storedVoice(Buddies)});
        p.buddyList.pick(Buddies - 1);
        p.speedSlider().userMove(300);
        p.speedSlider().userClick();
        p.saveBuddyVoice();
        const QString saved = QStringLiteral("300/") + storedVoice(Buddies).section(u'/', 1);
        const IniSettingsStore reread(file);
        for (int n = 1; n <= Buddies; ++n)
            QCOMPARE(reread.readSetting(voiceKey(letter, n), QString()),
                     n == Buddies ? saved : storedVoice(n));
    }
};

QTEST_MAIN(TestManySenders)
#include "tst_manysenders.moc"
