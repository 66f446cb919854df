// Stands in for the accessibility helper on descriptor 3 and answers what
// VOCALIA_GARBAGE_HELPER says: "good" answers as the helper does (window 1,
// its text "hello", its items "a" and "b"); "header" answers the text and
// the items with a frame that is not an answer; "cut" answers them with a
// result cut short.
#include "platform/accessibility/accessibilityhelperprotocol.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QStringList>

using namespace vocalia;

namespace {

QByteArray answer(helperprotocol::Question kind, const QByteArray &mode)
{
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out.setVersion(helperprotocol::streamVersion());
    const bool garbage =
        kind == helperprotocol::Question::Text || kind == helperprotocol::Question::ListItems;
    if (garbage && mode == "header")
        return QByteArray("\x01", 1);
    out << true << QStringList();
    if (kind == helperprotocol::Question::WindowRoot)
        out << quint32(1);
    if (kind == helperprotocol::Question::Text)
        out << true << QStringLiteral("hello there, a text");
    if (kind == helperprotocol::Question::ListItems)
        out << true << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    if (garbage && mode == "cut")
        frame.chop(6);
    return frame;
}

} // namespace

int main()
{
    const QByteArray mode = qgetenv("VOCALIA_GARBAGE_HELPER");
    while (const std::optional<QByteArray> question = helperprotocol::readFrame(3)) {
        const auto kind = static_cast<helperprotocol::Question>(question->isEmpty() ? 0 : question->at(0));
        if (!helperprotocol::writeFrame(3, answer(kind, mode)))
            return 1;
    }
    return 0;
}
