#include "fuzzinput.h"

#include "base/notificationqueue.h"
#include "monitor/notificationreader.h"

#include <QByteArray>

using namespace vocalia;

namespace {

// A field as it comes off the bus: UTF-8 up to the first zero byte.
void checkBusText(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::optional<QString> text = notificationText(bytes.constData());
    if (!text)
        return;
    fuzz::Expect(text->size() <= NotificationQueue::TextLimit * 4, "a field off the bus is bounded");
    QByteArrayView field(bytes.constData());
    // A byte order mark at the start is not part of the text.
    if (field.startsWith("\xEF\xBB\xBF"))
        field = field.sliced(3);
    const QByteArray again = text->toUtf8();
    fuzz::Expect(field.startsWith(again), "a field off the bus is its bytes decoded");
    if (field.size() <= NotificationQueue::TextLimit * 4)
        fuzz::Expect(field.size() == again.size(), "a short field off the bus is decoded whole");
}

void checkCut(const QString &field, const QString &kept)
{
    fuzz::Expect(kept.size() <= NotificationQueue::TextLimit, "a queued field is cut to its limit");
    fuzz::Expect(field.startsWith(kept), "a queued field is the start of what was posted");
    if (kept.size() < field.size())
        fuzz::Expect(kept.size() >= NotificationQueue::TextLimit - 1 &&
                         (kept.isEmpty() || !kept.back().isHighSurrogate()),
                     "a field is cut at its limit, not inside a character");
}

} // namespace

// The first byte picks how many times the notification is posted; the text
// holds its program's name, summary and body, apart at U+001E. The raw bytes
// are also read as a field off the bus.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    checkBusText(data + 1, size - 1);
    const QStringList parts = fuzz::PartsOf(fuzz::TextFrom(data, size), 3);
    const DesktopNotification posted{parts.at(0), parts.at(1), parts.at(2), data[0] & 2u};

    const int times = data[0] & 4 ? NotificationQueue::PendingLimit + (data[0] >> 5) : 1 + (data[0] >> 5);
    NotificationQueue queue;
    for (int i = 0; i < times; ++i)
        queue.push(posted);
    const QList<DesktopNotification> waiting = queue.take();
    fuzz::Expect(waiting.size() == std::min(times, NotificationQueue::PendingLimit),
                 "the queue keeps the newest within its bound");
    fuzz::Expect(queue.size() == 0, "what is taken is gone");
    const DesktopNotification &kept = waiting.last();
    checkCut(posted.appName, kept.appName);
    checkCut(posted.summary, kept.summary);
    checkCut(posted.body, kept.body);

    const std::optional<monitor::NotificationMessage> message = monitor::notificationMessage(kept, {});
    if (message) {
        fuzz::Expect(!message->sender.isEmpty() &&
                         message->sender.size() <= monitor::NotificationReader::SenderLength,
                     "a sender is named within its bound");
        fuzz::Expect(!message->message.isEmpty() && message->message == message->message.trimmed(),
                     "a message is its trimmed text");
    }
    return 0;
}
