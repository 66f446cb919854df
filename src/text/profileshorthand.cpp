#include "text/profileshorthand.h"

#include "text/textcase.h"

#include <QHash>

#include <algorithm>
#include <deque>
#include <vector>

namespace vocalia::text {

namespace {

bool isMarkerAt(QStringView s, qsizetype i, char16_t sex)
{
    if (i + 2 >= s.size() || s[i] != u'/' || s[i + 2] != u'/')
        return false;
    const char16_t c = s[i + 1].unicode();
    return c == sex || c == sex + 32;
}

qsizetype findMarker(QStringView s, char16_t sex, qsizetype from = 0)
{
    for (qsizetype i = s.indexOf(u'/', from); i >= 0; i = s.indexOf(u'/', i + 1)) {
        if (isMarkerAt(s, i, sex))
            return i;
    }
    return -1;
}

QString phraseFor(QStringView token)
{
    const bool picture = upperCase(token).contains(u"/PIC");
    const qsizetype slash = token.indexOf(u'/');
    const QStringView age = slash < 0 ? token : token.first(slash);
    const QStringView rest = slash < 0 ? QStringView() : token.sliced(slash + 1);

    QStringView sex;
    if (rest.startsWith(u'M') || rest.startsWith(u'm'))
        sex = u"Male";
    else if (rest.startsWith(u'F') || rest.startsWith(u'f'))
        sex = u"Female";

    const qsizetype codeSlash = rest.indexOf(u'/');
    QString code = upperCase(trimSpaces(codeSlash < 0 ? rest : rest.sliced(codeSlash + 1)));
    if (code.size() > 2)
        code.truncate(2);

    QString phrase;
    phrase.reserve(age.size() + 48);
    phrase.append(age);
    phrase.append(u" year old ");
    phrase.append(sex);
    phrase.append(u" from ");
    phrase.append(stateName(code));
    if (picture)
        phrase.append(u" with picture");
    return phrase;
}

// The replacements of one sex's tokens, done word by word. A token never
// holds a space, so each copy of it lies inside one word, and only words
// holding a marker of that sex can hold a copy. The tokens met so far are
// applied to each later word in the order they were met, which is what
// replacing each one everywhere at once would have done to that word.
class TokenPass
{
public:
    explicit TokenPass(char16_t sex) : m_sex(sex) {}

    QString run(const QString &text)
    {
        const QStringView s(text);
        qsizetype marker = findMarker(s, m_sex);
        if (marker < 0)
            return text;
        QString out;
        out.reserve(text.size() + 64);
        qsizetype copied = 0;
        while (marker >= 0) {
            const qsizetype wordStart = s.first(marker).lastIndexOf(u' ') + 1;
            qsizetype wordEnd = s.indexOf(u' ', marker);
            if (wordEnd < 0)
                wordEnd = s.size();
            out.append(s.sliced(copied, wordStart - copied));
            out.append(word(s.sliced(wordStart, wordEnd - wordStart).toString()));
            copied = wordEnd;
            marker = findMarker(s, m_sex, wordEnd);
        }
        out.append(s.sliced(copied));
        return out;
    }

private:
    struct Token
    {
        QString text;
        QString phrase;
    };
    struct Shape
    {
        QString marker; // the marker's three characters as written
        qsizetype before;
        qsizetype after;
        bool operator==(const Shape &) const = default;
    };

    QString word(QString w)
    {
        int applied = -1;
        while (true) {
            const int earlier = earliestTokenIn(w, applied);
            if (earlier >= 0) {
                w = replaceExact(w, m_tokens[earlier].text, m_tokens[earlier].phrase);
                applied = earlier;
                continue;
            }
            const qsizetype marker = findMarker(w, m_sex);
            if (marker < 0)
                return w;
            const QStringView view(w);
            const qsizetype start = view.first(marker).lastIndexOf(u' ') + 1;
            qsizetype end = view.indexOf(u' ', marker);
            if (end < 0)
                end = view.size();
            applied = addToken(view.sliced(start, end - start), marker - start);
            w = replaceExact(w, m_tokens[applied].text, m_tokens[applied].phrase);
        }
    }

    int addToken(QStringView token, qsizetype markerOffset)
    {
        const int id = static_cast<int>(m_tokens.size());
        m_tokens.push_back(Token{token.toString(), phraseFor(token)});
        m_ids[QStringView(m_tokens.back().text)].push_back(id);
        Shape shape{token.sliced(markerOffset, 3).toString(), markerOffset, token.size() - markerOffset - 3};
        if (std::find(m_shapes.begin(), m_shapes.end(), shape) == m_shapes.end())
            m_shapes.push_back(std::move(shape));
        return id;
    }

    // The first token met after `after` that occurs in w, or -1. A copy of a
    // token holds its marker at the same place, so only the text around w's
    // markers needs looking up.
    int earliestTokenIn(const QString &w, int after) const
    {
        if (m_tokens.empty() || after + 1 >= static_cast<int>(m_tokens.size()))
            return -1;
        const QStringView view(w);
        int best = -1;
        for (qsizetype m = findMarker(view, m_sex); m >= 0; m = findMarker(view, m_sex, m + 1)) {
            const QStringView marker = view.sliced(m, 3);
            for (const Shape &shape : m_shapes) {
                if (m < shape.before || m + 3 + shape.after > view.size() || marker != shape.marker)
                    continue;
                const auto hit =
                    m_ids.constFind(view.sliced(m - shape.before, shape.before + 3 + shape.after));
                if (hit == m_ids.cend())
                    continue;
                const auto next = std::upper_bound(hit->begin(), hit->end(), after);
                if (next != hit->end() && (best < 0 || *next < best))
                    best = *next;
            }
        }
        return best;
    }

    char16_t m_sex;
    std::deque<Token> m_tokens; // a deque keeps the texts the index looks at in place
    QHash<QStringView, std::vector<int>> m_ids;
    std::vector<Shape> m_shapes;
};

} // namespace

QString stateName(QStringView code)
{
    struct State
    {
        const char16_t *code;
        const char16_t *name;
    };
    static constexpr State states[] = {
        {u"AL", u"Alabama"},        {u"AK", u"Alaska"},        {u"AZ", u"Arizona"},
        {u"AR", u"Arkansas"},       {u"CA", u"California"},    {u"CO", u"Colorado"},
        {u"CT", u"Connecticut"},    {u"DE", u"Delaware"},      {u"FL", u"Florida"},
        {u"GA", u"Georgia"},        {u"HI", u"Hawaii"},        {u"ID", u"Idaho"},
        {u"IL", u"Illinois"},       {u"IN", u"Indiana"},       {u"IA", u"Iowa"},
        {u"KS", u"Kansas"},         {u"KY", u"Kentucky"},      {u"LA", u"Louisiana"},
        {u"ME", u"Maine"},          {u"MD", u"Maryland"},      {u"MA", u"Massachusetts"},
        {u"MI", u"Michigan"},       {u"MN", u"Minnesota"},     {u"MS", u"Mississippi"},
        {u"MO", u"Missouri"},       {u"MT", u"Montana"},       {u"NE", u"Nebraska"},
        {u"NV", u"Nevada"},         {u"NH", u"New Hampshire"}, {u"NJ", u"New Jersey"},
        {u"NM", u"New Mexico"},     {u"NY", u"New York"},      {u"NC", u"North Carolina"},
        {u"ND", u"North Dakota"},   {u"OH", u"Ohio"},          {u"OK", u"Oklahoma"},
        {u"OR", u"Oregon"},         {u"PA", u"Pennsylvania"},  {u"RI", u"Rhode Island"},
        {u"SC", u"South Carolina"}, {u"SD", u"South Dakota"},  {u"TN", u"Tennessee"},
        {u"TX", u"Texas"},          {u"UT", u"Utah"},          {u"VT", u"Vermont"},
        {u"VA", u"Virginia"},       {u"WA", u"Washington"},    {u"DC", u"Washington D.C."},
        {u"WV", u"West Virginia"},  {u"WI", u"Wisconsin"},     {u"WY", u"Wyoming"},
    };
    for (const State &state : states) {
        if (code == QStringView(state.code))
            return QString::fromUtf16(state.name);
    }
    return {};
}

QString expandProfileShorthand(const QString &text, bool stopRequested)
{
    if (stopRequested)
        return text;
    QString s = text;
    // Without any space the first token runs from the marker to the end of
    // the text; its phrase brings spaces, and from then on tokens are words.
    if (!s.contains(u' ')) {
        qsizetype marker = findMarker(s, u'M');
        if (marker < 0)
            marker = findMarker(s, u'F');
        if (marker < 0)
            return s;
        s = s.first(marker) + phraseFor(QStringView(s).sliced(marker));
    }
    s = TokenPass(u'M').run(s);
    return TokenPass(u'F').run(s);
}

} // namespace vocalia::text
