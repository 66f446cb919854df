#include "platform/dbus/hexchatprints.h"

namespace vocalia::hexchat {

namespace {

constexpr char16_t Bold = 0x02;
constexpr char16_t Colour = 0x03;
constexpr char16_t HexColour = 0x04;
constexpr char16_t Hidden = 0x08;
constexpr char16_t Reset = 0x0F;
constexpr char16_t Monospace = 0x11;
constexpr char16_t Reverse = 0x16;
constexpr char16_t Italic = 0x1D;
constexpr char16_t Strike = 0x1E;
constexpr char16_t Underline = 0x1F;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// How many characters from at make up to max characters accepted by
// accepts.
qsizetype runOf(QStringView text, qsizetype at, qsizetype max, bool (*accepts)(QChar))
{
    qsizetype length = 0;
    while (length < max && at + length < text.size() && accepts(text[at + length]))
        ++length;
    return length;
}

// The length of a colour code's arguments after its code character: the
// foreground, and a background only after a comma that a digit follows (a
// comma on its own is text).
qsizetype colourArguments(QStringView text, qsizetype at, qsizetype width, bool (*accepts)(QChar))
{
    const qsizetype foreground = runOf(text, at, width, accepts);
    if (foreground == 0)
        return 0;
    const qsizetype comma = at + foreground;
    if (comma >= text.size() || text[comma] != u',')
        return foreground;
    const qsizetype background = runOf(text, comma + 1, width, accepts);
    return background == 0 ? foreground : foreground + 1 + background;
}

} // namespace

const QList<PrintEvent> &printEvents()
{
    static const QList<PrintEvent> events = {
        {u"Channel Message", false, false, Place::Context},
        {u"Channel Msg Hilight", false, false, Place::Context},
        {u"Channel Action", true, false, Place::Context},
        {u"Channel Action Hilight", true, false, Place::Context},
        {u"Private Message", false, false, Place::Sender},
        {u"Private Message to Dialog", false, false, Place::Sender},
        {u"Private Action", true, false, Place::Sender},
        {u"Private Action to Dialog", true, false, Place::Sender},
        {u"Your Message", false, true, Place::Context},
        {u"Your Action", true, true, Place::Context},
    };
    return events;
}

QString withoutFormatCodes(QStringView text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text[i].unicode()) {
        case Colour:
            i += colourArguments(text, i + 1, 2, isDigit);
            break;
        case HexColour:
            // Six digits or none: fewer are text.
            if (runOf(text, i + 1, 6, isHexDigit) == 6)
                i += colourArguments(text, i + 1, 6, isHexDigit);
            break;
        case Bold:
        case Hidden:
        case Reset:
        case Monospace:
        case Reverse:
        case Italic:
        case Strike:
        case Underline:
            break;
        default:
            plain += text[i];
        }
    }
    return plain;
}

std::optional<ChatArrival> arrivalOf(const PrintEvent &event, const QStringList &words,
                                     const QString &conversation, qint64 receivedMs)
{
    if (words.size() < 2)
        return std::nullopt;
    const QString sender = withoutFormatCodes(words.at(0)).trimmed();
    const QString said = withoutFormatCodes(words.at(1)).trimmed();
    if (sender.isEmpty() || said.isEmpty())
        return std::nullopt;
    ChatArrival arrival;
    arrival.shape = ChatArrival::Shape::RemoteLines;
    arrival.program = QStringLiteral("HexChat");
    arrival.conversation = event.place == Place::Sender ? sender : conversation;
    if (arrival.conversation.isEmpty())
        return std::nullopt;
    arrival.sender = sender;
    // An action is said as the program says every action: the sender's
    // name, then the deed ("bob waves").
    arrival.text = event.action ? sender + u' ' + said : said;
    arrival.own = event.own;
    arrival.action = event.action;
    arrival.receivedMs = receivedMs;
    return arrival;
}

} // namespace vocalia::hexchat
