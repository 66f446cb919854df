#include "text/rewritetext.h"

#include "text/dictionaryindex.h"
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

QString RewriteText(const QString &text, const RewriteDictionary &dictionary)
{
    QStringView rest(text);
    if (rest.startsWith(u':'))
        rest = rest.sliced(1);
    const QString upper = UpperCase(rest);
    QString t = TrimSpaces(upper).toString();
    t = dictionary.Apply(t);
    return rewriteFirstLink(t);
}

QString RewriteText(const QString &text, const QString &selector, DictionaryIndex &lstAcro,
                    DictionaryIndex &lstTrans)
{
    DictionaryIndex &chosen = selector == u"A" ? lstAcro : lstTrans;
    return RewriteText(text, chosen.Dictionary());
}

} // namespace vocalia::text
