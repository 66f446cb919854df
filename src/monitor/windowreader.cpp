#include "monitor/windowreader.h"

#include "base/clipboard.h"
#include "base/options.h"
#include "base/runstate.h"
#include "buddies/buddyprofiles.h"
#include "buddies/buddyvoices.h"
#include "buddies/picklistmodel.h"
#include "monitor/conversation.h"
#include "monitor/spokenmessages.h"
#include "sources/sourcelist.h"
#include "text/chatrules.h"
#include "text/speakabletext.h"
#include "text/textcase.h"

namespace vocalia::monitor {

namespace {

constexpr int TitleLength = 255;
constexpr QStringView ConversationMarker = u"- Conversation";
constexpr QStringView InstantMessageMarker = u"- Instant Message";

} // namespace

QString readerKindFor(const QString &sourceCaption)
{
    const SourceDescriptor *source = sourceDescriptor(sourceCaption);
    return source ? source->readerKind.toString() : QString();
}

WindowReader::WindowReader(RunState &state, const Options &options, WindowSystem &windows,
                           Clipboard &clipboard, EventPump &pump, PickListModel &buddyList,
                           QStringList &piecesToSpeak, BuddyProfiles &profiles, BuddyVoices &voices,
                           text::ChatDictionaries dictionaries, SpokenMessages &messages)
    : m_state(state), m_options(options), m_windows(windows), m_clipboard(clipboard), m_pump(pump),
      m_buddyList(buddyList), m_piecesToSpeak(piecesToSpeak), m_profiles(profiles), m_voices(voices),
      m_dictionaries(dictionaries), m_messages(messages),
      m_views(state, options, windows, pump, buddyList, profiles, voices, dictionaries, messages),
      m_notifications(state, options, pump, buddyList, voices, dictionaries, messages)
{
    m_elapsed.start();
}

void WindowReader::readSource(const QString &kind, Pass pass)
{
    // Events run inside a pass; a tick arriving then is dropped, not nested.
    if (m_state.readerBusy)
        return;
    const qint64 at = now();
    if (pass == Pass::Light && (!m_lastFullPass || at - *m_lastFullPass >= FullReadMs))
        pass = Pass::Full;
    if (pass == Pass::Full)
        m_lastFullPass = at;
    m_state.readerBusy = true;
    m_piecesToSpeak.clear();
    if (const SourceDescriptor *source = sourceReadingKind(kind))
        readSource(*source, pass);
    m_state.readerBusy = false;
}

void WindowReader::readSource(const SourceDescriptor &source, Pass pass)
{
    switch (source.reading) {
    case Reading::ClipBoard:
        readClipBoard(source.caption.toString());
        break;
    case Reading::Notifications:
        m_notifications.read(source.senderPicture);
        break;
    case Reading::ConversationViews:
        if (source.views)
            m_views.read(*source.views, source.senderPicture, pass);
        break;
    case Reading::ConversationWindows:
        if (const WindowClient *client = source.windows) {
            const QString windowClass = source.readerKind.toString();
            for (WindowHandle w = m_windows.findWindow(windowClass); w != NoWindow && !m_state.stopRequested;
                 w = m_windows.nextWindow(w))
                readWindow(*client, w, source.senderPicture);
        }
        break;
    }
}

std::optional<QString> WindowReader::conversationText(const WindowClient &client, WindowHandle window) const
{
    const QString textClass =
        client.textClass.isEmpty() ? m_state.richEditClass : client.textClass.toString();
    WindowHandle control = m_windows.findChildWindow(window, textClass, client.textTitle.toString());
    if (control == NoWindow)
        return std::nullopt;
    while (control != NoWindow && !m_state.stopRequested) {
        QString text = controlText(m_windows, control);
        if (!text.isEmpty())
            return text;
        control = m_windows.nextWindow(control);
    }
    return QString();
}

void WindowReader::readWindow(const WindowClient &client, WindowHandle window, int senderPicture)
{
    const QString title = m_windows.windowTitle(window, TitleLength);
    if (!title.contains(client.titleMarker) && !title.contains(ConversationMarker))
        return;
    // A window without its conversation control is not read; one whose
    // control is empty is, so that its first message counts as new.
    std::optional<QString> read = conversationText(client, window);
    if (!read)
        return;
    QString text = std::move(*read);

    QString sender;
    BuddyProfile *profile = nullptr;
    const bool chatRoom = !client.roomSender.isEmpty();
    if (chatRoom) {
        sender = client.roomSender.toString();
        profile = m_profiles.at(0);
    } else {
        qsizetype cut = client.senderBeforeConversation ? title.indexOf(ConversationMarker) : -1;
        if (cut < 0)
            cut = title.indexOf(InstantMessageMarker);
        if (cut < 0)
            return;
        sender = text::trimSpaces(QStringView(title).first(cut)).toString();
        // An ignored sender's window is left alone and never listed.
        if (text::ignoresSender(m_options.readingRules, sender))
            return;
        int row = m_buddyList.indexOf(sender);
        const bool added = row == -1;
        if (added) {
            m_buddyList.append(sender, QString(), senderPicture);
            row = m_buddyList.indexOf(sender);
        }
        profile = m_profiles.at(row);
        if (!profile)
            return;
        if (added)
            *profile = BuddyProfile{};
    }

    if (text.isEmpty()) {
        if (!profile->seen) {
            profile->seen = true;
            profile->lastText.clear();
        }
        return;
    }

    // Only the end of a longer text was read: it moves on as the text grows.
    const bool endOnly = text.size() >= WindowSystem::LongestText;
    if (client.trim) {
        std::optional<QString> trimmed =
            trimConversation(text, client.windowClass.toString(), m_state, m_pump);
        if (!trimmed)
            return;
        text = std::move(*trimmed);
    }

    if (profile->seen && text == profile->lastText)
        return;
    if (!profile->seen) {
        // First sighting: what the window shows is remembered, not spoken.
        // Nothing goes on to the sender's voice either, so that a window
        // with no visible text does not grab the buddy list every pass.
        profile->lastText = text;
        profile->seen = true;
        return;
    }
    // A conversation that no longer holds what was seen was cut or cleared:
    // all of it counts as new.
    const QString fresh = textAfterSeen(text, profile->lastText, endOnly).toString();
    profile->lastText = text;

    splitNewText(client.windowClass.toString(), fresh, sender, m_state.myScreenName,
                 m_options.announceChatArrivals, m_state, m_pump, m_piecesToSpeak);
    speakPieces(sender, title, chatRoom);
    // Pieces of a muted or unlisted sender are dropped, never carried on.
    m_piecesToSpeak.clear();
}

void WindowReader::speakPieces(const QString &sender, const QString &title, bool room)
{
    if (m_piecesToSpeak.isEmpty() || sender.isEmpty() || !m_voices.applySenderVoice(sender))
        return;
    m_state.stopRequested = false;
    const text::YieldHooks hooks = yieldHooks(m_state, m_pump);
    const ReadingRules &rules = m_options.readingRules;
    qsizetype skipped = 0;
    if (rules.backlog > 0) {
        // The backlog counts only what the other rules let through.
        m_piecesToSpeak.removeIf([&](const QString &piece) {
            return !text::letsThrough(rules, sender, plainPiece(piece, hooks));
        });
        skipped = m_piecesToSpeak.size() -
                  m_messages.spokenOfBacklog(m_piecesToSpeak.size(), sender, room ? title : QString());
    }
    // Speaking lets events run, so each piece is taken afresh from the list.
    for (qsizetype i = skipped; i < m_piecesToSpeak.size(); ++i) {
        const QString plain = plainPiece(m_piecesToSpeak.at(i), hooks);
        if (!text::letsThrough(rules, sender, plain))
            continue;
        m_messages.speak(title, sender,
                         spokenPiece(plain, rules, m_dictionaries, m_options.acronymsEnabled != 0, hooks));
        if (m_state.stopRequested)
            break;
    }
}

void WindowReader::readClipBoard(const QString &row)
{
    BuddyProfile &profile = *m_profiles.at(0);
    QString t = m_clipboard.text();
    if (t == profile.lastText)
        return;
    profile.lastText = t;
    profile.seen = true;
    // A muted clipboard row, or text the reading rules silence: the text
    // counts as seen.
    const ReadingRules &rules = m_options.readingRules;
    if (!text::letsThrough(rules, row, t) || !m_voices.applySenderVoice(row))
        return;
    m_messages.speak(
        row, QString(),
        text::shapeForSpeech(rules, text::speakableText(t, m_dictionaries, m_options.acronymsEnabled != 0,
                                                        m_state.stopRequested)));
}

} // namespace vocalia::monitor
