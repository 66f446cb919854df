// The display check before Qt starts: which platforms Qt will try for an
// environment, and what the program says when none of them can be reached,
// over stand-in probes; then the real probes against a socket of the test's
// own and the test's X server.
#include "platform/displaycheck.h"

#include <QLocalServer>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using vocalia::DisplayEnvironment;
using vocalia::DisplayProbes;

namespace {

// Environments written as "NAME=value" lines; a name alone is set but empty.
DisplayEnvironment environmentOf(const QStringList &settings)
{
    DisplayEnvironment e;
    for (const QString &setting : settings) {
        const QByteArray name = setting.section(u'=', 0, 0).toUtf8();
        const QByteArray value = setting.section(u'=', 1).toUtf8();
        if (name == "QT_QPA_PLATFORM")
            e.qpaPlatform = value;
        else if (name == "WAYLAND_DISPLAY")
            e.waylandDisplaySet = true, e.waylandDisplay = value;
        else if (name == "WAYLAND_SOCKET")
            e.waylandSocketGiven = true;
        else if (name == "XDG_SESSION_TYPE")
            e.sessionType = value;
        else if (name == "XDG_RUNTIME_DIR")
            e.runtimeDir = value;
        else if (name == "DISPLAY")
            e.x11Display = value;
    }
    return e;
}

// Stand-ins: the X server answers when "x11" is up, the compositor when
// "wayland" is, and every plugin but those in missing is installed.
DisplayProbes standInProbes(const QStringList &up, const QStringList &missing, QStringList *asked)
{
    DisplayProbes probes;
    probes.x11 = [up, asked](const DisplayEnvironment &) {
        asked->append(QStringLiteral("x11"));
        return up.contains(u"x11") ? QString() : QStringLiteral("no X server");
    };
    probes.wayland = [up, asked](const DisplayEnvironment &) {
        asked->append(QStringLiteral("wayland"));
        return up.contains(u"wayland") ? QString() : QStringLiteral("no compositor");
    };
    probes.installed = [missing](const QByteArray &platform) {
        return !missing.contains(QString::fromLatin1(platform));
    };
    return probes;
}

} // namespace

class TestDisplayCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void platformsQtTries_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QStringList>("platforms");
        QTest::newRow("nothing set") << QStringList() << QStringList{"xcb"};
        QTest::newRow("X11 only") << QStringList{"DISPLAY=:0"} << QStringList{"xcb"};
        QTest::newRow("Wayland display")
            << QStringList{"WAYLAND_DISPLAY=wayland-1", "DISPLAY=:0"} << QStringList{"wayland", "xcb"};
        QTest::newRow("Wayland display set but empty")
            << QStringList{"WAYLAND_DISPLAY"} << QStringList{"wayland", "xcb"};
        QTest::newRow("Wayland session")
            << QStringList{"XDG_SESSION_TYPE=wayland"} << QStringList{"wayland", "xcb"};
        QTest::newRow("X11 session") << QStringList{"XDG_SESSION_TYPE=x11"} << QStringList{"xcb"};
        QTest::newRow("chosen xcb on Wayland")
            << QStringList{"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=wayland-1"} << QStringList{"xcb"};
        QTest::newRow("chosen list with options")
            << QStringList{"QT_QPA_PLATFORM=wayland-egl:foo=1; XCB"} << QStringList{"wayland-egl", "xcb"};
        QTest::newRow("chosen off-screen")
            << QStringList{"QT_QPA_PLATFORM=offscreen"} << QStringList{"offscreen"};
        QTest::newRow("chosen list of nothing") << QStringList{"QT_QPA_PLATFORM=;"} << QStringList{"xcb"};
    }
    void platformsQtTries()
    {
        QFETCH(QStringList, environment);
        QFETCH(QStringList, platforms);
        QStringList got;
        for (const QByteArray &platform : vocalia::platformsQtTries(environmentOf(environment)))
            got.append(QString::fromLatin1(platform));
        QCOMPARE(got, platforms);
    }

    // problem: what the sentence says, split at ", and " (one part for
    // each platform that cannot be reached); empty when Qt can start.
    void displayProblem_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QStringList>("up");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QStringList>("problem");
        QTest::addColumn<QStringList>("asked");
        const QStringList none;
        const QString x = QStringLiteral("no X server");
        const QString w1 = QStringLiteral("the Wayland display wayland-1 cannot be reached (no compositor)");
        QTest::newRow("X server answers")
            << QStringList{"DISPLAY=:0"} << QStringList{"x11"} << none << none << QStringList{"x11"};
        QTest::newRow("X server does not")
            << QStringList{"DISPLAY=:0"} << none << none << QStringList{x} << QStringList{"x11"};
        QTest::newRow("Wayland answers, X not asked")
            << QStringList{"WAYLAND_DISPLAY=wayland-1"} << QStringList{"wayland"} << none << none
            << QStringList{"wayland"};
        QTest::newRow("Wayland gone, Qt falls back to X")
            << QStringList{"WAYLAND_DISPLAY=wayland-1", "DISPLAY=:0"} << QStringList{"x11"} << none << none
            << QStringList{"wayland", "x11"};
        QTest::newRow("neither") << QStringList{"WAYLAND_DISPLAY=wayland-1", "DISPLAY=:0"} << none << none
                                 << QStringList{w1, x} << QStringList{"wayland", "x11"};
        QTest::newRow("Wayland session without a display name")
            << QStringList{"XDG_SESSION_TYPE=wayland"} << none << none
            << QStringList{"the Wayland display wayland-0 cannot be reached (no compositor)", x}
            << QStringList{"wayland", "x11"};
        // sway's case: the compositor is there, but xcb is chosen and no X server runs.
        QTest::newRow("xcb chosen on Wayland, no X server")
            << QStringList{"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=wayland-1"} << QStringList{"wayland"}
            << none << QStringList{x} << QStringList{"x11"};
        QTest::newRow("Wayland chosen without its plugin")
            << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=wayland-1"} << QStringList{"wayland"}
            << QStringList{"wayland"}
            << QStringList{"Qt has no platform \"wayland\" here (it comes with the package qt6-wayland)"}
            << none;
        QTest::newRow("no Wayland plugin, X answers")
            << QStringList{"WAYLAND_DISPLAY=wayland-1", "DISPLAY=:0"} << QStringList{"x11", "wayland"}
            << QStringList{"wayland"} << none << QStringList{"x11"};
        QTest::newRow("unknown platform chosen")
            << QStringList{"QT_QPA_PLATFORM=nosuch"} << none << QStringList{"nosuch"}
            << QStringList{"Qt has no platform \"nosuch\" here"} << none;
        QTest::newRow("off-screen needs no display")
            << QStringList{"QT_QPA_PLATFORM=offscreen"} << none << none << none << none;
        QTest::newRow("same reason once") << QStringList{"QT_QPA_PLATFORM=xcb;xcb"} << none << none
                                          << QStringList{x} << QStringList{"x11", "x11"};
    }
    void displayProblem()
    {
        QFETCH(QStringList, environment);
        QFETCH(QStringList, up);
        QFETCH(QStringList, missing);
        QFETCH(QStringList, problem);
        QFETCH(QStringList, asked);
        QStringList calls;
        const QString got =
            vocalia::displayProblem(environmentOf(environment), standInProbes(up, missing, &calls));
        QCOMPARE(got.isEmpty() ? QStringList() : got.split(QStringLiteral(", and ")), problem);
        QCOMPARE(calls, asked);
    }

    void waylandSocketPath_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("path");
        QTest::newRow("named") << QStringList{"WAYLAND_DISPLAY=wayland-3", "XDG_RUNTIME_DIR=/run/u"}
                               << "/run/u/wayland-3";
        QTest::newRow("default name") << QStringList{"XDG_RUNTIME_DIR=/run/u"} << "/run/u/wayland-0";
        QTest::newRow("a path") << QStringList{"WAYLAND_DISPLAY=/tmp/w/sock"} << "/tmp/w/sock";
        QTest::newRow("no runtime folder") << QStringList{"WAYLAND_DISPLAY=wayland-3"} << QString();
    }
    void waylandSocketPath()
    {
        QFETCH(QStringList, environment);
        QFETCH(QString, path);
        QCOMPARE(QString::fromLocal8Bit(vocalia::waylandSocketPath(environmentOf(environment))), path);
    }

    // The real compositor probe: a listening socket answers; a socket file
    // nobody listens on, a missing one, no runtime folder do not; a
    // connection handed down is left for Qt.
    void realWaylandProbe()
    {
        QTemporaryDir runtime;
        QLocalServer compositor;
        QVERIFY(compositor.listen(runtime.filePath(QStringLiteral("wayland-test"))));
        const QByteArray dir = runtime.path().toLocal8Bit();
        const auto probe = DisplayProbes::real().wayland;
        QCOMPARE(probe(environmentOf({"WAYLAND_DISPLAY=wayland-test", "XDG_RUNTIME_DIR=" + dir})), QString());
        QCOMPARE(probe(environmentOf({"WAYLAND_DISPLAY=" + runtime.filePath("wayland-test")})), QString());
        const QString missing =
            probe(environmentOf({"WAYLAND_DISPLAY=wayland-none", "XDG_RUNTIME_DIR=" + dir}));
        QVERIFY2(missing.startsWith(QStringLiteral("no compositor answers at ") + runtime.path()),
                 qPrintable(missing));
        QCOMPARE(probe(environmentOf({"WAYLAND_DISPLAY=wayland-test"})),
                 QStringLiteral("XDG_RUNTIME_DIR is not set"));
        QCOMPARE(probe(environmentOf({"WAYLAND_SOCKET=7"})), QString());
        // The socket a crashed compositor left behind: there, but nobody listens.
        const QByteArray stalePath = runtime.filePath(QStringLiteral("wayland-stale")).toLocal8Bit();
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, stalePath.constData(), static_cast<size_t>(stalePath.size()));
        QCOMPARE(::bind(stale, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
        const QString refused =
            probe(environmentOf({"WAYLAND_DISPLAY=wayland-stale", "XDG_RUNTIME_DIR=" + dir}));
        ::close(stale);
        QVERIFY2(refused.endsWith(QString::fromLocal8Bit(std::strerror(ECONNREFUSED))), qPrintable(refused));
    }

    void realX11Probe()
    {
        const auto probe = DisplayProbes::real().x11;
        QCOMPARE(probe(environmentOf({})),
                 QStringLiteral("no display to show its windows on (DISPLAY is not set)"));
        const QString gone = probe(environmentOf({"DISPLAY=:32767"}));
        QVERIFY2(gone.startsWith(QStringLiteral("the display :32767 cannot be opened")), qPrintable(gone));
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("the answering case needs an X server (./test starts Xvfb)");
        QCOMPARE(probe(DisplayEnvironment::current()), QString());
    }

    // Qt's own plugins, found by their names as Qt finds them.
    void realPluginProbe()
    {
        const auto installed = DisplayProbes::real().installed;
        QVERIFY(installed("xcb"));
        QVERIFY(installed("offscreen"));
        QVERIFY(installed("XCB"));
        QVERIFY(!installed("no-such-platform"));
    }
};

QTEST_GUILESS_MAIN(TestDisplayCheck)
#include "tst_displaycheck.moc"
