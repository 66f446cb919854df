// Keys for the whole desktop on a real X server of the test's own, pressed
// with xdotool as a user would: a taken key reaches its command with Caps
// Lock on too, a key given up no longer does, and a key another program
// holds is refused with a message.
#include "platform/x11/x11globalkeys.h"
#include "platform/x11/xcbconnection.h"
#include "support/desktopsession.h"

#include <QProcess>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>

using namespace vocalia;
using vocalia::test::DesktopSession;

namespace {

// Another program holding a key on the root window.
class OtherProgram
{
public:
    explicit OtherProgram(const QByteArray &display)
    {
        if (const xcb_screen_t *screen = connectXcb(display, m_connection))
            m_root = screen->root;
    }
    ~OtherProgram() { xcb_disconnect(m_connection); }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    // True when the server gave the program the key of that keysym, with Ctrl+Alt.
    bool grabKey(xcb_keysym_t keysym)
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr);
        if (!mapping)
            return false;
        const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
        const int total = xcb_get_keyboard_mapping_keysyms_length(mapping);
        std::uint8_t keycode = 0;
        for (int i = 0; i < total && keycode == 0; ++i) {
            if (keysyms[i] == keysym)
                keycode = static_cast<std::uint8_t>(setup->min_keycode + i / mapping->keysyms_per_keycode);
        }
        std::free(mapping);
        if (keycode == 0)
            return false;
        xcb_generic_error_t *error = xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 1, m_root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                               keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
};

} // namespace

class TestX11GlobalKeys : public QObject
{
    Q_OBJECT
private:
    DesktopSession m_session;
    QList<GlobalCommand> m_pressed;

    QByteArray display() const { return m_session.display().toLocal8Bit(); }
    void press(const QString &keys)
    {
        QProcess xdotool;
        xdotool.setProcessEnvironment(m_session.environment());
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
        QVERIFY(xdotool.waitForFinished(30000));
        QCOMPARE(xdotool.exitCode(), 0);
    }

private Q_SLOTS:
    // Ctrl+Alt with a function key switches virtual terminals on the X
    // server itself; the tests keep to letters.
    void initTestCase()
    {
        if (!m_session.startForTest())
            return;
    }
    void init() { m_pressed.clear(); }

    void takenKeysReachTheirCommands()
    {
        X11GlobalKeys keys(display());
        QVERIFY(keys.connected());
        keys.setHandler([this](GlobalCommand command) { m_pressed << command; });
        QCOMPARE(keys.grab(GlobalCommand::Stop, QStringLiteral("Ctrl+Alt+S")), std::nullopt);
        QCOMPARE(keys.grab(GlobalCommand::PauseReading, QStringLiteral("Ctrl+Shift+P")), std::nullopt);
        QCOMPARE(keys.grab(GlobalCommand::Repeat, QStringLiteral("Ctrl+Alt+R")), std::nullopt);

        press(QStringLiteral("ctrl+alt+s"));
        QTRY_COMPARE_WITH_TIMEOUT(m_pressed, QList<GlobalCommand>{GlobalCommand::Stop}, 10000);
        press(QStringLiteral("ctrl+shift+p"));
        press(QStringLiteral("ctrl+alt+r"));
        QTRY_COMPARE_WITH_TIMEOUT(
            m_pressed,
            QList<GlobalCommand>({GlobalCommand::Stop, GlobalCommand::PauseReading, GlobalCommand::Repeat}),
            10000);
        // Caps Lock on: the same key.
        press(QStringLiteral("Caps_Lock"));
        press(QStringLiteral("ctrl+alt+s"));
        press(QStringLiteral("Caps_Lock"));
        QTRY_COMPARE_WITH_TIMEOUT(m_pressed.size(), 4, 10000);
        QCOMPARE(m_pressed.last(), GlobalCommand::Stop);
    }

    void keyGivenUpIsFree()
    {
        X11GlobalKeys keys(display());
        keys.setHandler([this](GlobalCommand command) { m_pressed << command; });
        QCOMPARE(keys.grab(GlobalCommand::Stop, QStringLiteral("Ctrl+Alt+J")), std::nullopt);
        QCOMPARE(keys.grab(GlobalCommand::Repeat, QStringLiteral("Ctrl+Alt+K")), std::nullopt);
        // Another key for Stop gives Ctrl+Alt+J up.
        QCOMPARE(keys.grab(GlobalCommand::Stop, QStringLiteral("Ctrl+Alt+L")), std::nullopt);
        press(QStringLiteral("ctrl+alt+j"));
        press(QStringLiteral("ctrl+alt+k"));
        // Events come in order: once K has arrived, J would have too.
        QTRY_COMPARE_WITH_TIMEOUT(m_pressed, QList<GlobalCommand>{GlobalCommand::Repeat}, 10000);
        OtherProgram other(display());
        QVERIFY(other.grabKey('j'));
        QVERIFY(!other.grabKey('l'));
        // No key: given up as well.
        QCOMPARE(keys.grab(GlobalCommand::Stop, QString()), std::nullopt);
        QVERIFY(other.grabKey('l'));
    }

    void keyOfAnotherProgramIsRefused()
    {
        OtherProgram other(display());
        QVERIFY(other.grabKey('g'));
        X11GlobalKeys keys(display());
        const std::optional<QString> error =
            keys.grab(GlobalCommand::PauseReading, QStringLiteral("Ctrl+Alt+G"));
        QVERIFY(error);
        QVERIFY2(error->contains(u"already taken by another program"), qPrintable(*error));
        QVERIFY2(error->contains(u"Ctrl+Alt+G"), qPrintable(*error));
    }

    void noSuchKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("no key") << "Ctrl+Alt+";
        QTest::newRow("two keys") << "Ctrl+A, Ctrl+B";
        QTest::newRow("not a key") << "Banana";
    }
    void noSuchKey()
    {
        QFETCH(QString, key);
        X11GlobalKeys keys(display());
        const std::optional<QString> error = keys.grab(GlobalCommand::Stop, key);
        QVERIFY(error);
        QVERIFY2(error->contains(u"no key"), qPrintable(*error));
    }
};

QTEST_MAIN(TestX11GlobalKeys)
#include "tst_x11globalkeys.moc"
