#pragma once

// A program reading one AOL or MSN client on an in-memory desktop, for the
// window reader's tests.
#include "support/chatclients.h"
#include "support/programrig.h"

#include <QMap>
#include <QtTest>

Q_DECLARE_METATYPE(vocalia::test::ClientKind)

namespace vocalia::test {

const QString Bob = QStringLiteral("Bob");
const QString Ann = QStringLiteral("Ann");

// A program reading one client, with Bob and Ann listed (in AOL's buddy
// list window, whose title gives the own screen name me2, or as MSN
// contacts). begin() starts the program on that source.
struct ReaderRig : ProgramRig
{
    ClientKind kind;
    ChatClients clients{desktop};

    explicit ReaderRig(ClientKind k, const QStringList &buddies = {Bob, Ann}) : kind(k)
    {
        if (k == ClientKind::AolIm)
            clients.openAolBuddyList(QStringLiteral("me2"),
                                     QStringList{QStringLiteral("Buddies (2/2)")} + buddies);
        desktop.messengerRunning = k == ClientKind::Msn;
        desktop.contacts = buddies;
        store.values.insert(QStringLiteral("TB"), ChatClients::sourceFor(k));
    }
    Program &begin()
    {
        Program &p = start();
        p.state().richEditClass = QStringLiteral("RichEdit20W");
        return p;
    }
    // The window's name: the sender, or for a chat the room.
    Conversation open(const QString &name) { return clients.open(kind, name); }
    // Who a message in the window comes from: the sender, or someone in the room.
    QString speaker(const QString &sender) const { return kind == ClientKind::AolChat ? Ann : sender; }
    void say(Conversation &c, const QString &sender, const QString &text)
    {
        clients.say(c, speaker(sender), text);
    }
    // The buddy row whose profile a window's sender uses.
    QString row(const QString &sender) const
    {
        return kind == ClientKind::AolChat ? QStringLiteral("AOL Chat Room") : sender;
    }
    QString storedKeyFor(const QString &sender) const
    {
        static const QMap<ClientKind, QString> letters{
            {ClientKind::AolIm, "A"}, {ClientKind::AolChat, "C"}, {ClientKind::Msn, "M"}};
        return QStringLiteral("BuddyVoice^") + letters[kind] + QLatin1Char('^') + row(sender);
    }
    BuddyProfile &profileOf(const QString &sender)
    {
        return *program->voices().rowProfile(program->buddyList.indexOf(row(sender)));
    }
    // One pass, and what it queued is spoken.
    void pass()
    {
        program->pollSource();
        drainSpeech();
    }
};

inline void addKinds()
{
    QTest::addColumn<ClientKind>("kind");
    QTest::newRow("AOL IM") << ClientKind::AolIm;
    QTest::newRow("AOL chat") << ClientKind::AolChat;
    QTest::newRow("MSN") << ClientKind::Msn;
}
} // namespace vocalia::test
