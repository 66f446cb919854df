#include "monitor/windowreader.h"

#include "base/clipboard.h"
#include "base/logcategories.h"
#include "base/options.h"
#include "base/runstate.h"
#include "buddies/buddyprofiles.h"
#include "buddies/buddyvoices.h"
#include "monitor/conversation.h"
#include "monitor/messagepipeline.h"
#include "sources/sourcelist.h"
#include "text/chatrules.h"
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
                           Clipboard &clipboard, EventPump &pump, QStringList &piecesToSpeak,
                           BuddyProfiles &profiles, BuddyVoices &voices, MessagePipeline &pipeline)
    : m_state(state), m_options(options), m_windows(windows), m_clipboard(clipboard), m_pump(pump),
      m_piecesToSpeak(piecesToSpeak), m_voices(voices), m_pipeline(pipeline),
      m_views(state, options, windows, profiles, pipeline), m_notifications(state, options, pump, pipeline),
      m_chatPrograms(state, options, pump, pipeline, m_notifications)
{
    m_elapsed.start();
}

void WindowReader::readSource(const QString &kind, Pass pass)
{
    // The one wait a pass may bring up is the message box that says the
    // engine refused speech; a tick while it shows is dropped, not nested.
    if (m_reading)
        return;
    const qint64 at = now();
    if (pass == Pass::Light && (!m_lastFullPass || at - *m_lastFullPass >= FullReadMs))
        pass = Pass::Full;
    if (pass == Pass::Full) {
        m_lastFullPass = at;
        // Only full passes: light ones come several times a second.
        qCDebug(logging::monitor, "full reading pass over %s", qUtf8Printable(kind));
    }
    m_reading = true;
    m_piecesToSpeak.clear();
    if (const SourceDescriptor *source = sourceReadingKind(kind))
        readSource(*source, pass);
    m_reading = false;
}

void WindowReader::readSource(const SourceDescriptor &source, Pass pass)
{
    switch (source.reading) {
    case Reading::ClipBoard:
        readClipBoard(source.caption.toString());
        break;
    case Reading::Notifications:
        m_notifications.read(source.caption.toString(), source.senderPicture);
        break;
    case Reading::ChatPrograms:
        m_chatPrograms.read(source.caption.toString(), source.senderPicture);
        break;
    case Reading::ConversationViews:
        if (source.views)
            m_views.read(*source.views, source.caption.toString(), source.senderPicture, pass);
        break;
    case Reading::ConversationWindows:
        // Reading rests after a stop until something is spoken again.
        if (const WindowClient *client = source.windows; client && !m_state.stopRequested) {
            const QString windowClass = source.readerKind.toString();
            for (WindowHandle w = m_windows.findWindow(windowClass); w != NoWindow;
                 w = m_windows.nextWindow(w))
                readWindow(*client, w, source);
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
    while (control != NoWindow) {
        QString text = controlText(m_windows, control);
        if (!text.isEmpty())
            return text;
        control = m_windows.nextWindow(control);
    }
    return QString();
}

void WindowReader::readWindow(const WindowClient &client, WindowHandle window, const SourceDescriptor &source)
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
        profile = &m_voices.profileOf(sender);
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
        profile = m_voices.listed(sender) ? &m_voices.profileOf(sender)
                                          : &m_voices.listSender(sender, source.senderPicture);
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
    qCDebug(logging::monitor, "window of %s: %lld new characters in %lld pieces", qUtf8Printable(sender),
            qlonglong(fresh.size()), qlonglong(m_piecesToSpeak.size()));
    // A window whose title names no one has no voice to speak in.
    if (!sender.isEmpty()) {
        const QDateTime found = QDateTime::currentDateTime();
        QList<Message> messages;
        messages.reserve(m_piecesToSpeak.size());
        for (const QString &piece : std::as_const(m_piecesToSpeak))
            messages.append({source.caption.toString(), title, sender, piece, MessageKind::Line,
                             MessageForm::Markup, found, -1, chatRoom});
        m_pipeline.take(std::move(messages));
    }
    m_piecesToSpeak.clear();
}

void WindowReader::readClipBoard(const QString &row)
{
    BuddyProfile &profile = m_voices.profileOf(row);
    QString t = m_clipboard.text();
    if (t == profile.lastText)
        return;
    profile.lastText = t;
    profile.seen = true;
    qCDebug(logging::monitor, "clipboard: a new text of %lld characters", qlonglong(t.size()));
    // A muted clipboard row, or text the reading rules silence: the text
    // counts as seen. The text is spoken as it was copied, markup and all.
    const Message copied{row,
                         row,
                         QString(),
                         std::move(t),
                         MessageKind::Line,
                         MessageForm::Plain,
                         QDateTime::currentDateTime()};
    m_pipeline.take({std::move(copied)});
}

} // namespace vocalia::monitor
