#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace vocalia::extras {

// Reads a text document field by field, the comma-delimited way: a field
// ends at a comma or at a line end (LF, CR LF or CR), neither of which
// belongs to it; blanks in front of a field are skipped and blanks behind
// it dropped; a field that begins with a double quote runs to the next
// double quote, commas and line ends included, without the quotes, and what
// follows the closing quote up to the next comma or line end is dropped.
// A blank line is one empty field.
//
// The device is read a chunk at a time, so a document of any size costs
// only a little memory: a field longer than the limit comes out in pieces,
// cut behind a blank where there is one. Each field is read as UTF-8 when
// it is valid UTF-8 and as 8-bit Latin-1 text otherwise.
class CommaFieldReader
{
public:
    static constexpr qsizetype DefaultFieldLimit = 4096;
    static constexpr qsizetype ChunkSize = 64 * 1024;

    explicit CommaFieldReader(QIODevice &device, qsizetype fieldLimit = DefaultFieldLimit);

    // No field is left.
    bool atEnd();
    // The next field; an empty text at the end.
    QString nextField();
    // The device failed while being read.
    bool hasError() const { return m_error; }

    // The text of a field's bytes: UTF-8 when valid, else Latin-1.
    static QString decodeField(const QByteArray &bytes);

private:
    enum class Pending { None, Unquoted, Quoted };

    bool fill();
    int peek();
    // Moves back to a UTF-8 character start, behind a blank when there is
    // one in the second half of the piece.
    static qsizetype cutPoint(const QByteArray &field);
    QByteArray take(bool quoted);
    QByteArray unquoted();
    QByteArray quoted();
    void skipToDelimiter();
    void takeLineEnd(char c);

    QIODevice &m_device;
    qsizetype m_limit;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    Pending m_pending = Pending::None;
    bool m_error = false;
};

} // namespace vocalia::extras
