#include "platform/engines/speechenginetext.h"

namespace vocalia {

namespace {

bool isSkipped(char16_t c)
{
    // C0 and C1 controls other than tab and line breaks, and DEL.
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || (c >= 0x7f && c < 0xa0);
}

} // namespace

QByteArray speechEngineText(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            clean += text.at(i);
            clean += text.at(++i);
        } else if (QChar::isSurrogate(c) || isSkipped(c)) {
            clean += u' ';
        } else {
            clean += text.at(i);
        }
    }
    return clean.toUtf8();
}

} // namespace vocalia
