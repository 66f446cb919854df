#include "commandchannel.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

namespace vocalia::clients {

CommandChannel::CommandChannel(QObject *parent)
    : QObject(parent), m_notifier(STDIN_FILENO, QSocketNotifier::Read)
{
    connect(&m_notifier, &QSocketNotifier::activated, this, &CommandChannel::readLines);
}

void CommandChannel::readLines()
{
    char buffer[65536];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
        // The driving test is gone: so is the client.
        m_notifier.setEnabled(false);
        QCoreApplication::quit();
        return;
    }
    m_pending.append(buffer, got);
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        if (!line.isEmpty())
            Q_EMIT command(parse(line));
    }
}

QStringList CommandChannel::parse(const QByteArray &line)
{
    QStringList fields;
    QString field;
    const QString text = QString::fromUtf8(line);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\t')) {
            fields << field;
            field.clear();
        } else if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar e = text.at(++i);
            field += e == QLatin1Char('n')   ? QChar(u'\n')
                     : e == QLatin1Char('r') ? QChar(u'\r')
                     : e == QLatin1Char('t') ? QChar(u'\t')
                                             : e;
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

QByteArray CommandChannel::escape(const QString &field)
{
    QByteArray out;
    for (const char c : field.toUtf8()) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

void CommandChannel::reply(const QString &answer)
{
    std::fputs(answer.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace vocalia::clients
