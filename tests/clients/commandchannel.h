#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QStringList>

namespace vocalia::clients {

// Commands from the test that drives an imitation client: one line each on
// standard input, fields separated by tabs, with \t, \n, \r and \\ escaped.
// Every command is answered on standard output with "ok" or "error: why",
// once the windows show its effect.
class CommandChannel : public QObject
{
    Q_OBJECT
public:
    explicit CommandChannel(QObject *parent = nullptr);

    static QStringList parse(const QByteArray &line);
    static QByteArray escape(const QString &field);
    static void reply(const QString &answer);

Q_SIGNALS:
    void command(const QStringList &fields);

private:
    void readLines();

    QSocketNotifier m_notifier;
    QByteArray m_pending;
};

} // namespace vocalia::clients
