#pragma once

// Turns fuzzer bytes into the program's texts. The first byte chooses how the
// rest is read: as UTF-8 (what windows and files give), or as raw UTF-16 code
// units, which reach lone surrogates and NUL characters directly.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vocalia::fuzz {

inline QString TextFrom(const uint8_t *data, size_t size)
{
    if (size == 0)
        return {};
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const size_t rest = size - 1;
    if (data[0] & 1) {
        QString text(static_cast<qsizetype>(rest / 2), Qt::Uninitialized);
        for (size_t i = 0; i + 1 < rest; i += 2)
            text[static_cast<qsizetype>(i / 2)] =
                QChar(char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
        return text;
    }
    return QString::fromUtf8(bytes, static_cast<qsizetype>(rest));
}

// The parts of a text that stand for several inputs (a pattern and a
// message, the text before and after), at the record separator U+001E; as
// many as wanted, the missing ones empty.
inline QStringList PartsOf(const QString &text, qsizetype count)
{
    QStringList parts;
    qsizetype from = 0;
    while (parts.size() + 1 < count) {
        const qsizetype at = text.indexOf(QChar(0x1e), from);
        if (at < 0)
            break;
        parts.append(text.sliced(from, at - from));
        from = at + 1;
    }
    parts.append(text.sliced(from));
    while (parts.size() < count)
        parts.append(QString());
    return parts;
}

// A broken promise of the code under test is a finding.
inline void Expect(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "%s does not hold\n", what);
        std::abort();
    }
}

// The step-by-step transcriptions take quadratic time, so a long input would
// spend nearly all of a run in them and the fuzzer would reach few inputs.
// Inputs up to this length are held to the transcription; longer ones run the
// fast rule alone, still watched for crashes, leaks, sanitizer faults and time.
inline constexpr qsizetype ReferenceLimit = 1024;

inline bool ComparesWithReference(const QString &input, qsizetype limit = ReferenceLimit)
{
    return input.size() <= limit;
}

// A difference between the fast rule and the step-by-step one is a finding.
inline void ExpectSame(bool same, const char *what)
{
    if (!same) {
        std::fprintf(stderr, "%s differs from the transcription\n", what);
        std::abort();
    }
}

} // namespace vocalia::fuzz
