#pragma once

#include "base/messagepattern.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace vocalia {

class SettingsStore;

// How emoji are read: left to the speech engine, spoken by their Unicode
// names, or dropped.
enum class EmojiReading { Engine = 0, Names = 1, Dropped = 2 };

// When a message is preceded by its sender's name.
enum class SenderAnnouncing { Never = 0, OnChange = 1, Always = 2 };

// Whole words to look for in a message, any letter case. An entry of
// several words matches those words in a row.
class WordSet
{
public:
    void assign(const QStringList &entries);
    bool isEmpty() const { return m_entries.isEmpty(); }
    // True when one of the entries stands in the text as whole words.
    bool foundIn(const QString &text) const;

private:
    // What begins with a word: whether the word alone is an entry, and the
    // entries of several words that begin with it.
    struct Beginning
    {
        bool alone = false;
        QList<QStringList> phrases;
    };
    QHash<QString, Beginning> m_entries;
};

// The user's rules for what is read of the chats and how, the same for
// every source. Every rule is off until its setting is written, so that the
// text is spoken as it always was.
struct ReadingRules
{
    // Senders never spoken nor added to the buddy list, case-folded.
    QSet<QString> ignoredNames;
    // A message it matches is not spoken; none when empty or refused.
    MessagePattern ignorePattern;
    // A message whose first non-blank character is one of these is a bot
    // command and is not spoken.
    QSet<char32_t> ignorePrefixes;
    // When on, only messages holding one of mentions are spoken: the
    // keywords and the user's own names.
    bool onlyMentions = false;
    WordSet mentions;
    // Longer messages are cut at a word and said to be shortened; 0: no limit.
    int maxLength = 0;
    // Runs of more than three of one character, and a word said more than
    // three times in a row, are cut to three. Its own switch, so that the
    // text is untouched while it is off.
    bool squeezeRepeats = false;
    EmojiReading emoji = EmojiReading::Engine;
    // Whether the sender is named before a message, and in which words:
    // "%1" stands for the sender's spoken name.
    SenderAnnouncing announceSender = SenderAnnouncing::Never;
    QString senderTemplate;
    // When one pass finds more new messages than this in a conversation,
    // how many is said and only the newest few are spoken; 0: no limit.
    int backlog = 0;
    // Each message is spoken with a voice of the language it is guessed to
    // be written in, when the guess is sure and such a voice is installed.
    bool speakInLanguage = false;
    // A match that gave up on its bound is logged once per pattern loaded.
    mutable bool matchGaveUpNoted = false;

    // Reads the rules from the store, and the user's own names; called at
    // start-up and again whenever the setup writes them, so that a change
    // holds at once. A stored pattern that does not compile is left out
    // with one line in the log.
    void load(const SettingsStore &store);

    bool shapesText() const { return maxLength > 0 || squeezeRepeats || emoji != EmojiReading::Engine; }
};

// Why a pattern cannot be an ignore pattern, with the place where it goes
// wrong; nothing when it compiles (an empty pattern is none and passes).
std::optional<QString> ignorePatternError(const QString &pattern);

// The pattern as it is matched: with a bound on the work one match may
// take, so that a pattern that backtracks without end gives up at once.
QString boundedPattern(const QString &pattern);

} // namespace vocalia
