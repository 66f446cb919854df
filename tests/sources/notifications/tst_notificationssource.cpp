// Desktop notifications: no windows to look in; senders (the programs that
// post) join the list as they speak, their voices stored under "N".
#include "sources/notifications/notificationssource.h"

#include <QtTest>

using namespace vocalia;

class TestNotificationsSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void descriptor()
    {
        const SourceDescriptor &s = NotificationsSource;
        QCOMPARE(s.caption, u"Desktop notifications");
        QCOMPARE(s.letter, u"N");
        QCOMPARE(s.readerKind, u"Notifications");
        QCOMPARE(s.reading, Reading::Notifications);
        QCOMPARE(s.buddies, BuddyListFill::AsTheySpeak);
        QCOMPARE(s.picture, 16);
        QCOMPARE(s.senderPicture, 17);
        QVERIFY(!s.windows && !s.views && s.controls.empty() && s.fillTag.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestNotificationsSource)
#include "tst_notificationssource.moc"
