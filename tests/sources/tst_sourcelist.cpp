// The list of sources: its order, the look-ups by caption and by what the
// reader looks for, and what the window system is told of the clients.
#include "sources/sourcelist.h"

#include <QtTest>

#include <algorithm>

using namespace vocalia;

class TestSourceList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The toolbar's drop-down shows them in this order.
    void toolbarOrder()
    {
        QStringList captions;
        for (const SourceDescriptor *source : sourceDescriptors())
            captions << source->caption.toString();
        QCOMPARE(captions, QStringList({"AOL IM", "AOL IM - Chat", "MSN", "ClipBoard", "Pidgin",
                                        "Konversation", "Desktop notifications", "Any chat program"}));
    }

    // Stored voices are keyed by letter, the menu and the reader by caption
    // and kind: two sources sharing one would mix up their buddies.
    void everySourceHasItsOwnLetterCaptionKindAndMenuPlace()
    {
        QSet<QStringView> letters, captions, kinds;
        QSet<int> places;
        for (const SourceDescriptor *source : sourceDescriptors()) {
            QVERIFY(!source->letter.isEmpty());
            letters.insert(source->letter);
            captions.insert(source->caption);
            kinds.insert(source->readerKind);
            places.insert(source->menuPosition);
            QCOMPARE(sourceDescriptor(source->caption), source);
            QCOMPARE(sourceReadingKind(source->readerKind), source);
        }
        const qsizetype count = sourceDescriptors().size();
        QCOMPARE(letters.size(), count);
        QCOMPARE(captions.size(), count);
        QCOMPARE(kinds.size(), count);
        QCOMPARE(places.size(), count);
        QVERIFY(*std::min_element(places.begin(), places.end()) == 0);
        QVERIFY(*std::max_element(places.begin(), places.end()) == count - 1);
    }

    // Each way of reading has what it reads with, and only that.
    void everySourceHasWhatItsReadingNeeds()
    {
        for (const SourceDescriptor *source : sourceDescriptors()) {
            QVERIFY2(bool(source->windows) == (source->reading == Reading::ConversationWindows),
                     qPrintable(source->caption.toString()));
            QVERIFY2(bool(source->views) == (source->reading == Reading::ConversationViews),
                     qPrintable(source->caption.toString()));
            if (source->windows)
                QCOMPARE(source->windows->windowClass, source->readerKind);
            if (source->views)
                QCOMPARE(source->views->windowClass, source->readerKind);
            const bool singleRow = source->buddies == BuddyListFill::ChatRoomRow ||
                                   source->buddies == BuddyListFill::ClipBoardRow;
            QCOMPARE(!source->row.name.isEmpty(), singleRow);
        }
    }

    void lookUps()
    {
        QVERIFY(!sourceDescriptor(u"IM Program"));
        QVERIFY(!sourceDescriptor(u""));
        // Captions and kinds are matched exactly.
        QVERIFY(!sourceDescriptor(u"pidgin"));
        QVERIFY(!sourceReadingKind(u"Konversation"));
        QCOMPARE(sourceReadingKind(u"konversation")->caption, u"Konversation");
        QCOMPARE(sourceReading(Reading::ClipBoard)->caption, u"ClipBoard");
        QCOMPARE(sourceReading(Reading::ConversationViews)->caption, u"Pidgin");
    }

    void whatTheWindowSystemIsTold()
    {
        ClientWindows clients = clientWindows();
        QCOMPARE(clients.viewClients, QStringList({"Pidgin", "konversation"}));
        QStringList advised;
        for (const auto &[windowClass, advice] : clients.turnOnAdvice) {
            QVERIFY(!advice.isEmpty());
            advised << windowClass;
        }
        QCOMPARE(advised, clients.viewClients);
        // A control class held by the windows of two clients is one home,
        // looked for in the windows of both; no class comes twice.
        QStringList controlClasses;
        for (const ControlHome &home : clients.controlHomes) {
            controlClasses << home.controlClass;
            QVERIFY(!home.windowClasses.isEmpty());
            QStringList windowClasses = home.windowClasses;
            QCOMPARE(windowClasses.removeDuplicates(), 0);
            if (home.controlClass == u"WndAte32Class")
                QCOMPARE(home.windowClasses, QStringList({"AIM_IMessage", "AIM_ChatWnd"}));
        }
        QCOMPARE(controlClasses.removeDuplicates(), 0);
        QCOMPARE(controlClasses.size(), 6);
        QVERIFY(controlClasses.contains(u"WndAte32Class"));
    }
};

QTEST_GUILESS_MAIN(TestSourceList)
#include "tst_sourcelist.moc"
