#include "text/textcase.h"

namespace vocalia::text {

QString upperCase(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    const QChar *src = text.data();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i].unicode();
        if (c < 0x80) {
            dst[i] = QChar(c >= u'a' && c <= u'z' ? char16_t(c - 32) : c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(src[i + 1].unicode())) {
            const char32_t up = QChar::toUpper(QChar::surrogateToUcs4(c, src[i + 1].unicode()));
            if (QChar::requiresSurrogates(up)) {
                dst[i] = QChar(QChar::highSurrogate(up));
                dst[i + 1] = QChar(QChar::lowSurrogate(up));
            } else {
                dst[i] = src[i];
                dst[i + 1] = src[i + 1];
            }
            ++i;
        } else if (QChar::isSurrogate(c)) {
            dst[i] = src[i];
        } else {
            const char32_t up = QChar::toUpper(char32_t(c));
            dst[i] = up <= 0xFFFF && !QChar::isSurrogate(up) ? QChar(char16_t(up)) : src[i];
        }
    }
    return out;
}

QStringView trimSpaces(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.sliced(begin, end - begin);
}

QString replaceIgnoringCase(const QString &text, QStringView find, QStringView replacement)
{
    if (find.isEmpty())
        return text;
    const QString upperText = upperCase(text);
    const QString upperFind = upperCase(find);
    return replaceIgnoringCase(text, upperText, upperFind, replacement);
}

QString replaceIgnoringCase(const QString &text, QStringView upperText, QStringView upperFind,
                            QStringView replacement)
{
    if (upperFind.isEmpty())
        return text;
    qsizetype hit = upperText.indexOf(upperFind);
    if (hit < 0)
        return text;
    QString out;
    out.reserve(text.size() + replacement.size());
    qsizetype from = 0;
    while (hit >= 0) {
        out.append(QStringView(text).sliced(from, hit - from));
        out.append(replacement);
        from = hit + upperFind.size();
        hit = upperText.indexOf(upperFind, from);
    }
    out.append(QStringView(text).sliced(from));
    return out;
}

QString replaceExact(const QString &text, QStringView find, QStringView replacement)
{
    // An exact match is a case-free match on the text itself.
    return replaceIgnoringCase(text, text, find, replacement);
}

} // namespace vocalia::text
