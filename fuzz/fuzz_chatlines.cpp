#include "fuzzinput.h"

#include "monitor/chatviewreader.h"
#include "sources/konversation/konversationlines.h"
#include "sources/pidgin/pidginlines.h"

using namespace vocalia;
using namespace vocalia::monitor;

// The lines of a Pidgin or Konversation conversation view: each parsed, and
// the batch turned into what is spoken. The first byte picks the client,
// whether arrivals are announced, whether history lines count and the
// user's own names.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t pick = data[0];
    const auto parse = pick & 2 ? parseKonversationLine : parsePidginLine;
    const bool announce = pick & 4;
    const Lines which = pick & 8 ? Lines::NewOnly : Lines::All;
    static const QStringList ownChoices[] = {{},
                                             {QStringLiteral("alice")},
                                             {QStringLiteral("bob")},
                                             {QStringLiteral("Alice"), QStringLiteral("carol")}};
    const QStringList &own = ownChoices[(pick >> 4) % 4];
    const QString text = fuzz::TextFrom(data, size);

    for (QStringView line : QStringView(text).split(u'\n')) {
        const ChatLine parsed = parse(line);
        // Only the client's own remarks and continuations name no one.
        if (parsed.kind == LineKind::Message || parsed.kind == LineKind::Action ||
            parsed.kind == LineKind::Notice || parsed.kind == LineKind::Arrival ||
            parsed.kind == LineKind::Departure)
            fuzz::Expect(!parsed.sender.isEmpty(), "a line with a sender names one");
    }
    QString lastSender;
    for (const SpokenLine &spoken : linesToSpeak(text, parse, own, announce, lastSender, which)) {
        fuzz::Expect(!isOwnName(spoken.sender, own), "the user's own lines are not spoken");
        fuzz::Expect(!spoken.text.trimmed().isEmpty(), "a spoken line says something");
    }
    fuzz::Expect(!isOwnName(lastSender, own), "the last sender is someone else");
    return 0;
}
