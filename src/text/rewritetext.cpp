#include "text/rewritetext.h"

#include "text/textcase.h"

namespace vocalia::text {

namespace {

// Only the first link is spoken as "website"; one whose tag never closes
// with a quote and ">" is left as it is.
QString rewriteFirstLink(const QString &text)
{
    const qsizetype start = text.indexOf(u"<A HREF");
    if (start < 0)
        return text;
    const qsizetype close = text.indexOf(u"\">", start);
    if (close < 0)
        return text;
    QString out;
    out.reserve(text.size());
    out.append(QStringView(text).first(start));
    out.append(u" website ");
    out.append(QStringView(text).sliced(close + 2));
    return out;
}

} // namespace

QString rewriteText(const QString &text, const RewriteDictionary &dictionary)
{
    QStringView rest(text);
    if (rest.startsWith(u':'))
        rest = rest.sliced(1);
    const QString upper = upperCase(rest);
    QString t = trimSpaces(upper).toString();
    t = dictionary.apply(t);
    return rewriteFirstLink(t);
}

QString rewriteText(const QString &text, const ChatDictionaries &dictionaries, Dictionary which)
{
    return rewriteText(text, dictionaries.rewriteDictionary(which));
}

} // namespace vocalia::text
