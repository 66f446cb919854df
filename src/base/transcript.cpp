#include "base/transcript.h"

#include <QByteArray>
#include <QFile>

namespace vocalia {

Transcript &Transcript::instance()
{
    static Transcript transcript;
    return transcript;
}

Transcript::Transcript()
{
    open(qEnvironmentVariable("VOCALIA_TRANSCRIPT"));
}

Transcript::~Transcript()
{
    open(QString());
}

void Transcript::open(const QString &target)
{
    if (m_ownsFile && m_out)
        std::fclose(m_out);
    m_out = nullptr;
    m_ownsFile = false;
    if (target.isEmpty())
        return;
    if (target == QLatin1String("-")) {
        m_out = stdout;
        return;
    }
    m_out = std::fopen(QFile::encodeName(target).constData(), "a");
    m_ownsFile = m_out != nullptr;
}

void Transcript::write(const char *kind, const QString &text)
{
    if (!m_out)
        return;
    // One line per entry: line breaks inside the text are shown as spaces.
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QByteArray bytes = QByteArray(kind) + ": " + line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), m_out);
    std::fflush(m_out);
}

} // namespace vocalia
