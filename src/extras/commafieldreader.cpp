#include "extras/commafieldreader.h"

#include <QIODevice>
#include <QStringDecoder>

namespace vocalia::extras {

namespace {

bool isBlank(int c)
{
    return c == ' ' || c == '\t';
}

bool isLineEnd(int c)
{
    return c == '\n' || c == '\r';
}

} // namespace

CommaFieldReader::CommaFieldReader(QIODevice &device, qsizetype fieldLimit)
    : m_device(device), m_limit(std::max<qsizetype>(fieldLimit, 8))
{
}

bool CommaFieldReader::fill()
{
    if (m_error)
        return false;
    const QByteArray chunk = m_device.read(ChunkSize);
    if (chunk.isEmpty()) {
        // A sequential device may simply have nothing yet; only an error
        // or the end stops the reading.
        if (!m_device.isReadable() || (!m_device.atEnd() && !m_device.isSequential()))
            m_error = true;
        return false;
    }
    m_buffer.append(chunk);
    return true;
}

int CommaFieldReader::peek()
{
    if (m_pos >= m_buffer.size() && !fill())
        return -1;
    return static_cast<unsigned char>(m_buffer[m_pos]);
}

bool CommaFieldReader::atEnd()
{
    return peek() < 0;
}

void CommaFieldReader::takeLineEnd(char c)
{
    ++m_pos;
    if (c == '\r' && peek() == '\n')
        ++m_pos;
}

void CommaFieldReader::skipToDelimiter()
{
    for (int c = peek(); c >= 0; c = peek()) {
        // What is skipped is never needed again: drop it as it goes.
        if (m_pos >= ChunkSize) {
            m_buffer.remove(0, m_pos);
            m_pos = 0;
        }
        if (c == ',') {
            ++m_pos;
            return;
        }
        if (isLineEnd(c)) {
            takeLineEnd(static_cast<char>(c));
            return;
        }
        ++m_pos;
    }
}

qsizetype CommaFieldReader::cutPoint(const QByteArray &field)
{
    for (qsizetype i = field.size() - 1; i > field.size() / 2; --i) {
        if (isBlank(field[i]))
            return i + 1;
    }
    // Never inside a UTF-8 sequence: a piece that ends in the middle of one
    // leaves its start for the next piece.
    qsizetype lead = field.size() - 1;
    while (lead > 0 && field.size() - lead < 4 && (static_cast<unsigned char>(field[lead]) & 0xC0) == 0x80)
        --lead;
    const unsigned char c = static_cast<unsigned char>(field[lead]);
    const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return lead > 0 && lead + length > field.size() ? lead : field.size();
}

QByteArray CommaFieldReader::take(bool quoted)
{
    QByteArray field;
    m_pending = Pending::None;
    for (;;) {
        if (m_pos >= m_buffer.size() && !fill())
            return field;
        // Whole runs of ordinary bytes are taken at once.
        const char *data = m_buffer.constData();
        const qsizetype stop = std::min(m_buffer.size(), m_pos + (m_limit - field.size()));
        qsizetype i = m_pos;
        if (quoted) {
            while (i < stop && data[i] != '"')
                ++i;
        } else {
            while (i < stop && data[i] != ',' && !isLineEnd(data[i]))
                ++i;
        }
        field.append(data + m_pos, i - m_pos);
        m_pos = i;
        if (field.size() < m_limit && i == m_buffer.size())
            continue;

        const int c = peek();
        if (c < 0)
            return field;
        if (quoted && c == '"') {
            ++m_pos;
            skipToDelimiter();
            return field;
        }
        if (!quoted && (c == ',' || isLineEnd(c))) {
            if (c == ',')
                ++m_pos;
            else
                takeLineEnd(static_cast<char>(c));
            return field;
        }
        const qsizetype cut = cutPoint(field);
        m_pos -= field.size() - cut;
        field.truncate(cut);
        m_pending = quoted ? Pending::Quoted : Pending::Unquoted;
        return field;
    }
}

QByteArray CommaFieldReader::unquoted()
{
    QByteArray field = take(false);
    if (m_pending == Pending::None) {
        while (!field.isEmpty() && isBlank(field.back()))
            field.chop(1);
    }
    return field;
}

QByteArray CommaFieldReader::quoted()
{
    // A quote that is never closed runs to the end of the document.
    return take(true);
}

QString CommaFieldReader::nextField()
{
    // Bytes already read are dropped, so the buffer never holds much more
    // than one field and one chunk.
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    switch (m_pending) {
    case Pending::Unquoted:
        return decodeField(unquoted());
    case Pending::Quoted:
        return decodeField(quoted());
    case Pending::None:
        break;
    }
    while (isBlank(peek()))
        ++m_pos;
    if (peek() == '"') {
        ++m_pos;
        return decodeField(quoted());
    }
    return decodeField(unquoted());
}

QString CommaFieldReader::decodeField(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

} // namespace vocalia::extras
