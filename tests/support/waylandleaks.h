#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>

namespace vocalia::test {

// For a program run natively on Wayland under the leak checker: Qt 6.4's
// Wayland plugin leaves the globals it bound (wl_compositor, wl_seat, ...)
// when the program ends, and libwayland keeps no frame pointers, so the
// stacks stop inside it. The program's run adds that library to the
// suppressions (a file written into folder), and draws without EGL (Mesa's
// leaves a buffer from a library it unloads, which no suppression can
// name); the program's own Wayland objects are checked in
// tst_waylandclipboard, which loads no Qt Wayland plugin. Nothing changes
// without the leak checker; false when the file could not be written.
// more: further suppression lines of the caller's, each with its reason.
inline bool suppressQtWaylandLeaks(QProcessEnvironment &env, const QString &folder,
                                   const QByteArray &more = {})
{
    QString options = env.value(QStringLiteral("LSAN_OPTIONS"));
    if (options.isEmpty() && !env.contains(QStringLiteral("ASAN_OPTIONS")))
        return true;
    static const QRegularExpression given(QStringLiteral("suppressions=([^:]*)"));
    const QRegularExpressionMatch match = given.match(options);
    QByteArray rules;
    if (match.hasMatch()) {
        QFile file(match.captured(1));
        if (file.open(QIODevice::ReadOnly))
            rules = file.readAll() + '\n';
        options.remove(match.capturedStart(), match.capturedLength());
    }
    rules += "leak:libwayland-client.so\n" + more;
    const QString path = folder + QStringLiteral("/lsan-wayland.supp");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(rules) != rules.size())
        return false;
    out.close();
    options += QStringLiteral(":suppressions=") + path;
    env.insert(QStringLiteral("LSAN_OPTIONS"), options);
    env.insert(QStringLiteral("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"), QStringLiteral("none"));
    return true;
}

} // namespace vocalia::test
