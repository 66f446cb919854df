// The clipboard watched through the compositor's data-control protocol, on a
// headless sway of the test's own: copies made by wl-copy while this program
// has no window at all are read, once each; a huge copy is cut, a copy
// without text reads empty, a holder that never answers leaves the clipboard
// empty without holding the event loop, and the compositor going away is
// said.
#include "platform/nomessengercontacts.h"
#include "platform/nowindowsystem.h"
#include "platform/wayland/waylandclipboard.h"
#include "support/headlesssway.h"
#include "support/programrig.h"

#include <QDir>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "wlr-data-control-unstable-v1-client-protocol.h"
#include <wayland-client.h>

#include <cstring>
#include <unistd.h>

using namespace vocalia;
using namespace vocalia::test;

namespace {

// A program that takes the clipboard and never writes what it holds: the
// pipes it is handed are kept open and left empty.
class SilentHolder
{
public:
    explicit SilentHolder(const QByteArray &socket)
    {
        m_display = wl_display_connect(socket.constData());
        if (!m_display)
            return;
        static const wl_registry_listener registryListener{
            [](void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t) {
                auto *self = static_cast<SilentHolder *>(data);
                if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->m_seat)
                    self->m_seat =
                        static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
                else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
                    self->m_manager = static_cast<zwlr_data_control_manager_v1 *>(
                        wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
            },
            [](void *, wl_registry *, uint32_t) {}};
        m_registry = wl_display_get_registry(m_display);
        wl_registry_add_listener(m_registry, &registryListener, this);
        wl_display_roundtrip(m_display);
        m_notifier = std::make_unique<QSocketNotifier>(wl_display_get_fd(m_display), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
            if (wl_display_dispatch(m_display) < 0)
                m_notifier->setEnabled(false);
        });
    }
    ~SilentHolder()
    {
        for (int fd : std::as_const(m_heldPipes))
            ::close(fd);
        if (m_source)
            zwlr_data_control_source_v1_destroy(m_source);
        if (m_device)
            zwlr_data_control_device_v1_destroy(m_device);
        if (m_manager)
            zwlr_data_control_manager_v1_destroy(m_manager);
        if (m_seat)
            wl_seat_destroy(m_seat);
        if (m_registry)
            wl_registry_destroy(m_registry);
        if (m_display)
            wl_display_disconnect(m_display);
    }

    bool ready() const { return m_manager && m_seat; }
    int asked() const { return m_heldPipes.size(); }

    void takeClipboard()
    {
        static const zwlr_data_control_source_v1_listener sourceListener{
            [](void *data, zwlr_data_control_source_v1 *, const char *, int32_t fd) {
                static_cast<SilentHolder *>(data)->m_heldPipes.append(fd);
            },
            [](void *data, zwlr_data_control_source_v1 *source) {
                zwlr_data_control_source_v1_destroy(source);
                static_cast<SilentHolder *>(data)->m_source = nullptr;
            }};
        // The selections it is told of are of no interest to it.
        static const zwlr_data_control_device_v1_listener deviceListener{
            [](void *, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *) {},
            [](void *, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *offer) {
                if (offer)
                    zwlr_data_control_offer_v1_destroy(offer);
            },
            [](void *, zwlr_data_control_device_v1 *) {}, nullptr};
        m_device = zwlr_data_control_manager_v1_get_data_device(m_manager, m_seat);
        zwlr_data_control_device_v1_add_listener(m_device, &deviceListener, this);
        m_source = zwlr_data_control_manager_v1_create_data_source(m_manager);
        zwlr_data_control_source_v1_add_listener(m_source, &sourceListener, this);
        zwlr_data_control_source_v1_offer(m_source, "text/plain;charset=utf-8");
        zwlr_data_control_device_v1_set_selection(m_device, m_source);
        wl_display_flush(m_display);
    }

private:
    wl_display *m_display = nullptr;
    wl_registry *m_registry = nullptr;
    wl_seat *m_seat = nullptr;
    zwlr_data_control_manager_v1 *m_manager = nullptr;
    zwlr_data_control_device_v1 *m_device = nullptr;
    zwlr_data_control_source_v1 *m_source = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QList<int> m_heldPipes;
};

} // namespace

class TestWaylandClipboard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("wl-copy")).isEmpty())
            QFAIL("wl-copy is needed (package wl-clipboard)");
        QVERIFY(m_runtime.isValid());
        const QString why = m_sway.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        m_socket = m_sway.socket().toLocal8Bit();
        QString whyNot;
        m_clipboard = WaylandClipboard::connect(m_socket, &whyNot);
        QVERIFY2(m_clipboard, qPrintable(whyNot));
        m_clipboard->watchChanges([this] { ++m_changes; });
        // The compositor tells what the clipboard holds as the watch begins
        // (nothing yet).
        QTRY_COMPARE_WITH_TIMEOUT(m_changes, 1, 20000);
        QCOMPARE(m_clipboard->text(), QString());
        m_changes = 0;
    }

    void cleanupTestCase()
    {
        m_clipboard.reset();
        m_sway.stop();
    }

    // Nobody listens on the socket: no clipboard, and why.
    void noCompositorIsSaid()
    {
        QString whyNot;
        QVERIFY(
            !WaylandClipboard::connect(m_runtime.filePath(QStringLiteral("none")).toLocal8Bit(), &whyNot));
        QVERIFY(whyNot.contains(u"compositor"));
    }

    void copiesAreReadInTheBackground_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "hello there";
        QTest::newRow("line breaks and markup") << "a\nb\n<b>c</b>\t";
        QTest::newRow("non-ASCII") << "héllo 日本 😀";
        QTest::newRow("ten megabytes") << QString(10 * 1024 * 1024, QLatin1Char('x'));
    }
    void copiesAreReadInTheBackground()
    {
        QFETCH(QString, text);
        const int before = m_changes;
        copy(text.toUtf8());
        QTRY_VERIFY_WITH_TIMEOUT(m_changes > before && m_clipboard->text() == text, 20000);
        // One copy, one read.
        QCOMPARE(m_changes, before + 1);
    }

    void copyWithoutTextReadsEmpty()
    {
        copy("first");
        QTRY_COMPARE_WITH_TIMEOUT(m_clipboard->text(), QStringLiteral("first"), 20000);
        copy(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
             {QStringLiteral("--type"), QStringLiteral("image/png")});
        QTRY_COMPARE_WITH_TIMEOUT(m_clipboard->text(), QString(), 20000);
    }

    void bytesThatAreNoTextAreReadAsTheyCame()
    {
        const QByteArray bytes("a\0b\xff\xfe c", 8);
        copy(bytes, {QStringLiteral("--type"), QStringLiteral("text/plain;charset=utf-8")});
        QTRY_COMPARE_WITH_TIMEOUT(m_clipboard->text(), QString::fromUtf8(bytes), 20000);
        QVERIFY(m_clipboard->text().contains(QChar(0)));
    }

    void hugeCopyIsCut()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("more than 32 MB")));
        copy(QByteArray(WaylandClipboard::MaxBytes + 1024 * 1024, 'y'));
        QTRY_COMPARE_WITH_TIMEOUT(m_clipboard->text().size(), WaylandClipboard::MaxBytes, 60000);
        QVERIFY(m_clipboard->text().startsWith(u"yyy"));
    }

    // The event loop goes on while the holder is silent; the next copy is
    // read as usual.
    void silentHolderLeavesTheClipboardEmpty()
    {
        copy("before");
        QTRY_COMPARE_WITH_TIMEOUT(m_clipboard->text(), QStringLiteral("before"), 20000);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("does not answer")));
        SilentHolder holder(m_socket);
        QVERIFY(holder.ready());
        const int before = m_changes;
        holder.takeClipboard();
        QTRY_VERIFY_WITH_TIMEOUT(holder.asked() == 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(m_changes > before, 20000);
        QCOMPARE(m_clipboard->text(), QString());
        copy("after");
        QTRY_COMPARE_WITH_TIMEOUT(m_clipboard->text(), QStringLiteral("after"), 20000);
    }

    // The clipboard source on the watched clipboard: switching to it empties
    // it, each copy is spoken once, a copy of the same text is not.
    void clipboardSourceSpeaksEachCopyOnce()
    {
        NoWindowSystem windows;
        NoMessengerContacts contacts;
        copy("copied before the start");
        QTRY_COMPARE_WITH_TIMEOUT(m_clipboard->text(), QStringLiteral("copied before the start"), 20000);
        MemorySettingsStore store;
        RecordingSpeech speech;
        speech.readsUntilDone = 1;
        FakeEventPump pump;
        ScriptedPrompts prompts;
        RunState viewState;
        FakeSpeakOutView view(viewState);
        Program program(store, speech, pump, prompts, view, Desktop{windows, contacts, *m_clipboard});
        program.loadSettings();
        QTRY_VERIFY(program.speechQueue().isIdle());
        speech.spoken.clear();
        // Emptied for every program, not only in here.
        QTRY_COMPARE_WITH_TIMEOUT(pasted(), QByteArray(), 20000);

        for (const char *text : {"first", "first", "second"}) {
            copy(text);
            QTRY_COMPARE_WITH_TIMEOUT(m_clipboard->text(), QLatin1String(text), 20000);
            program.pollSource();
        }
        program.pollSource();
        QCOMPARE(speech.spoken, QStringList({"FIRST", "SECOND"}));
        m_clipboard->watchChanges([this] { ++m_changes; });
    }

    // Last: the compositor ends under the watch.
    void compositorGoingAwayIsSaid()
    {
        copy("kept");
        QTRY_COMPARE_WITH_TIMEOUT(m_clipboard->text(), QStringLiteral("kept"), 20000);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("can no longer be reached")));
        m_sway.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!m_clipboard->connected(), 20000);
        QCOMPARE(m_clipboard->text(), QStringLiteral("kept"));
    }

private:
    // What another program copies; wl-copy stays behind to answer for it.
    void copy(const QByteArray &bytes, const QStringList &options = {})
    {
        QProcess wlCopy;
        wlCopy.setProcessEnvironment(m_sway.clientEnvironment());
        // What stays behind to answer must not hold the test's output open.
        wlCopy.setStandardOutputFile(QProcess::nullDevice());
        wlCopy.setStandardErrorFile(QProcess::nullDevice());
        wlCopy.start(QStringLiteral("wl-copy"), options);
        QVERIFY(wlCopy.waitForStarted());
        wlCopy.write(bytes);
        wlCopy.closeWriteChannel();
        QVERIFY(wlCopy.waitForFinished(60000));
        QCOMPARE(wlCopy.exitCode(), 0);
    }

    QByteArray pasted() const
    {
        QProcess wlPaste;
        wlPaste.setProcessEnvironment(m_sway.clientEnvironment());
        wlPaste.start(QStringLiteral("wl-paste"), {QStringLiteral("--no-newline")});
        if (!wlPaste.waitForFinished(20000))
            return "wl-paste did not end";
        return wlPaste.readAllStandardOutput();
    }

    QTemporaryDir m_runtime;
    HeadlessSway m_sway;
    QByteArray m_socket;
    std::unique_ptr<WaylandClipboard> m_clipboard;
    int m_changes = 0;
};

QTEST_GUILESS_MAIN(TestWaylandClipboard)
#include "tst_waylandclipboard.moc"
