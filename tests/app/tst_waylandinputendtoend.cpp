// The real program on a Wayland compositor with a seat (a headless sway of
// the test's own, no X server): the clipboard source reads what another
// program copies while Vocalia's window is out of sight and has no focus,
// each copy once; sway offers no keys for the whole desktop, which is said
// once with the stored key kept. One start of sway and of the program.
#include "support/desktopsession.h"
#include "support/headlesssway.h"
#include "support/pulseserver.h"
#include "support/vocaliarun.h"
#include "support/waylandleaks.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using vocalia::PulseServer;
using vocalia::test::DesktopSession;
using vocalia::test::HeadlessSway;
using vocalia::test::VocaliaRun;

class TestWaylandInputEndToEnd : public QObject
{
    Q_OBJECT
private:
    DesktopSession m_session;
    PulseServer m_pulse;
    HeadlessSway m_sway;
    std::unique_ptr<VocaliaRun> m_vocalia;

    QTemporaryDir m_dir;

    void copy(const QString &text)
    {
        QProcess wlCopy;
        wlCopy.setProcessEnvironment(m_sway.clientEnvironment());
        wlCopy.setStandardOutputFile(QProcess::nullDevice());
        wlCopy.setStandardErrorFile(QProcess::nullDevice());
        wlCopy.start(QStringLiteral("wl-copy"), {text});
        QVERIFY(wlCopy.waitForFinished(20000));
        QCOMPARE(wlCopy.exitCode(), 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("wl-copy")).isEmpty())
            QFAIL("wl-copy is needed (package wl-clipboard)");
        if (!m_session.startForTest())
            return;
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.errorString()));
        const QString why = m_sway.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QProcessEnvironment env = m_sway.clientEnvironment(m_session.environment());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        QVERIFY(vocalia::test::suppressQtWaylandLeaks(env, m_dir.path()));
        m_vocalia = std::make_unique<VocaliaRun>(env, m_pulse);
        m_vocalia->keepErrorOutput();
        const QString started = m_vocalia->start(
            QStringLiteral("ClipBoard"), {{QStringLiteral("GlobalKeyStop"), QStringLiteral("Ctrl+Alt+S")}});
        QVERIFY2(started.isEmpty(), qPrintable(started + m_vocalia->errorOutput()));
    }

    void cleanupTestCase()
    {
        if (m_vocalia)
            QVERIFY(m_vocalia->stop());
    }

    void noKeysForTheWholeDesktopIsSaidOnce()
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_vocalia->log().contains(u"Ctrl+Alt+S for \"Stop speaking\" is kept"),
                                 20000);
        QCOMPARE(m_vocalia->log().count(u"does not let programs take keys for the whole desktop"), 1);
        QVERIFY(m_vocalia->log().contains(u"vocalia --stop"));
    }

    void copiesAreReadWithoutTheFocus()
    {
        // Another workspace: Vocalia's window is neither shown nor focused.
        QVERIFY(m_sway.command({QStringLiteral("workspace"), QStringLiteral("2")}));
        copy(QStringLiteral("hello from another program"));
        QTRY_VERIFY_WITH_TIMEOUT(m_vocalia->spoken().contains(u"HELLO FROM ANOTHER PROGRAM"), 30000);
        copy(QStringLiteral("hello from another program"));
        copy(QStringLiteral("second copy"));
        QTRY_VERIFY_WITH_TIMEOUT(m_vocalia->spoken().contains(u"SECOND COPY"), 30000);
        // The same text copied again is not said again.
        QCOMPARE(m_vocalia->spoken().count(u"HELLO FROM ANOTHER PROGRAM"), 1);
    }
};

QTEST_GUILESS_MAIN(TestWaylandInputEndToEnd)
#include "tst_waylandinputendtoend.moc"
