// The clipboard when the program holding it never answers, on a real X
// server of the test's own: Vocalia asks it one question with a short time
// limit, never Qt's own questions (five seconds each, the program frozen
// meanwhile), and asks again only after a while or another copy.
#include "base/clipboard.h"
#include "platform/platformfactory.h"
#include "platform/qtclipboard.h"
#include "platform/x11/x11selectionprobe.h"
#include "support/clipboardowner.h"
#include "support/desktopsession.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <xcb/xcb.h>

#include <poll.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

using namespace vocalia;
using vocalia::test::ClipboardOwner;
using vocalia::test::DesktopSession;
using vocalia::test::startClipboardDesktop;

namespace {

DesktopSession *s_session = nullptr;
QString s_sessionFailure;

// A program that takes the clipboard and then never answers a request for
// it, on a thread and an X connection of its own; it counts the requests.
class SilentHolder
{
public:
    SilentHolder()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
        const char name[] = "CLIPBOARD";
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        if (!atom)
            return;
        xcb_set_selection_owner(m_connection, window, atom->atom, XCB_CURRENT_TIME);
        // Asked back, so that the server has made it the holder before
        // anyone else asks.
        xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, atom->atom), nullptr);
        const bool holding = owner && owner->owner == window;
        std::free(owner);
        std::free(atom);
        if (holding)
            m_thread = std::thread([this] { ignoreRequests(); });
    }
    ~SilentHolder()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        xcb_disconnect(m_connection);
    }
    SilentHolder(const SilentHolder &) = delete;
    SilentHolder &operator=(const SilentHolder &) = delete;

    bool holding() const { return m_thread.joinable(); }
    int requests() const { return m_requests; }

private:
    void ignoreRequests()
    {
        pollfd wait{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        while (!m_stop) {
            ::poll(&wait, 1, 20);
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                    ++m_requests;
                std::free(event);
            }
        }
    }

    xcb_connection_t *m_connection = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
};

} // namespace

class TestX11ClipboardHolder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!s_sessionFailure.isEmpty())
            QSKIP(qPrintable(s_sessionFailure));
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    void probe_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("answers");
        QTest::newRow("nobody") << "" << true;
        QTest::newRow("a program that answers") << "xclip" << true;
        QTest::newRow("a program that never answers") << "silent" << false;
    }

    // Whether the clipboard's holder answers, asked once.
    void probe()
    {
        QFETCH(QString, holder);
        QFETCH(bool, answers);
        X11SelectionProbe probe;
        QVERIFY(probe.connected());
        ClipboardOwner copying(*s_session);
        std::unique_ptr<SilentHolder> silent;
        if (holder == QLatin1String("xclip")) {
            QVERIFY(copying.start(QStringLiteral("some text")));
        } else if (holder == QLatin1String("silent")) {
            silent = std::make_unique<SilentHolder>();
            QVERIFY(silent->holding());
        } else {
            QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        }
        QCOMPARE(probe.ownerAnswers(), answers);
        if (silent)
            QTRY_COMPARE(silent->requests(), 1);
    }

    // A holder that never answers is asked one question, not Qt's three,
    // and only once more after a while; the next copy is read.
    void silentHolderIsAskedOnce()
    {
        const std::unique_ptr<Clipboard> clipboard = createClipboard();
        QCoreApplication::processEvents();
        QSignalSpy changed(QGuiApplication::clipboard(), &QClipboard::dataChanged);
        SilentHolder silent;
        QVERIFY(silent.holding());
        QTRY_VERIFY(changed.count() > 0);
        // Said once.
        const QRegularExpression note(QStringLiteral("holding the clipboard does not answer"));
        QTest::ignoreMessage(QtWarningMsg, note);
        QTest::failOnWarning(note);
        QCOMPARE(clipboard->text(), QString());
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(clipboard->text(), QString());
            QCoreApplication::processEvents();
        }
        QCOMPARE(silent.requests(), 1);
        // Asked once more after a while, in case it only was slow.
        QTRY_VERIFY_WITH_TIMEOUT((clipboard->text(), silent.requests() >= 2),
                                 3 * QtClipboard::QuietSeconds * 1000);
        QCOMPARE(clipboard->text(), QString());
        QCOMPARE(silent.requests(), 2);

        ClipboardOwner copying(*s_session);
        QVERIFY(copying.start(QStringLiteral("copied after the silence")));
        QTRY_COMPARE(clipboard->text(), QStringLiteral("copied after the silence"));
        QCOMPARE(silent.requests(), 2);
    }
};

int main(int argc, char **argv)
{
    DesktopSession session;
    s_session = &session;
    s_sessionFailure = startClipboardDesktop(session);
    QGuiApplication app(argc, argv);
    TestX11ClipboardHolder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11clipboardholder.moc"
