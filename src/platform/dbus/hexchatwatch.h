#pragma once

#include "base/chatwatch.h"
#include "platform/dbus/hexchatprints.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>

#include <deque>
#include <memory>

class QDBusServiceWatcher;

namespace vocalia {

// Follows HexChat through its remote interface on the session bus, no
// plugin file needed: while HexChat owns org.hexchat.service the watch
// registers with it as a remote client (Connect on /org/hexchat/Remote,
// which gives the client an object path of its own), hooks the print
// events of hexchat::printEvents() with HookPrint (eating nothing, so that
// HexChat shows them as always) and reads the PrintSignal HexChat then sends
// on that path for each one: the event's words, the hook and the context
// (tab) it was printed in. A channel's name is asked of HexChat for its
// context (SetContext, then GetInfo "channel").
//
// HexChat keeps one client for each bus connection (a second Connect gets
// the same one, and Disconnect ends it for all): the watch has a connection
// of its own while it watches, closed when it stops, which also lets
// HexChat forget the client.
//
// Every call is made without waiting, addressed to HexChat's unique name
// (so that the bus never starts HexChat for it) and given a short time-out:
// a hung HexChat never holds up the event loop. The name's owner is
// watched: the watch connects when HexChat comes, drops everything when it
// goes and connects again when it is back. Signals are taken only from the
// current owner and on the client's own path.
class HexChatWatch : public QObject, public ChatWatch
{
    Q_OBJECT
public:
    // HexChat answers at once when it is well; one that does not answer in
    // this time is hung, and the call is given up.
    static constexpr int CallTimeoutMs = 3000;

    // busAddress: the bus HexChat is on; empty for the session bus of the
    // environment (DBUS_SESSION_BUS_ADDRESS).
    explicit HexChatWatch(const QString &busAddress = QString(), QObject *parent = nullptr);
    ~HexChatWatch() override;

    void startWatching(const QStringList &programs) override;
    void stopWatching() override;
    QList<ChatArrival> takeArrivals() override;

    // Whether HexChat's print events are hooked now: what it prints from
    // here on is told.
    bool following() const { return m_following; }
    // The object path HexChat gave the watch as its client; empty when not
    // connected.
    QString clientPath() const { return m_path; }
    // The watch's own connection's unique name; empty when not watching.
    QString uniqueName() const { return m_bus.baseService(); }

Q_SIGNALS:
    void followingChanged(bool following);

private Q_SLOTS:
    void takePrint(const QDBusMessage &signal);

private:
    // A print waiting for its channel's name, or ready to be told.
    struct Lookup
    {
        int answers = 0; // of the two calls
        bool failed = false;
        QString channel;
    };
    struct Pending
    {
        hexchat::PrintEvent event;
        QStringList words;
        qint64 receivedMs = 0;
        quint32 context = 0;
        std::shared_ptr<Lookup> lookup; // none for a print placed by its sender
    };

    bool wanted(const QStringList &programs) const;
    void begin();
    void ownerChanged(const QString &owner);
    void connectToOwner();
    void connected(int generation, const QDBusMessage &reply);
    // A call HexChat did not answer as it should: let go when HexChat has
    // gone, else noted and tried again later.
    void refused(const QString &reason, const QDBusMessage &reply);
    void hookPrints();
    void hooked(int generation, const hexchat::PrintEvent &event, const QDBusMessage &reply);
    void failed(const QString &reason);
    // Lets the client go and connects again after a while.
    void retryLater();
    void drop();
    void closeConnection();
    std::shared_ptr<Lookup> lookUpChannel(quint32 context);
    void handOut();
    void setFollowing(bool following);
    QDBusMessage callOnOwner(const QString &path, const QString &interface, const QString &method,
                             const QVariantList &arguments) const;
    template <typename Answer> void callAsync(const QDBusMessage &call, Answer answer);

    QString m_busAddress;
    QString m_connectionName;
    QDBusConnection m_bus{QString()};
    QDBusServiceWatcher *m_ownerWatch = nullptr;
    bool m_watching = false;
    bool m_wanted = false;
    bool m_following = false;
    // Each connection to an owner is one generation: answers of an older
    // one are left alone.
    int m_generation = 0;
    QString m_owner;
    QString m_path;
    QHash<quint32, hexchat::PrintEvent> m_hooks;
    qsizetype m_hooksAsked = 0;
    std::deque<Pending> m_pending;
    QList<ChatArrival> m_arrivals;
    bool m_arrivalPosted = false;
    bool m_failureNoted = false;
    // The bus could not be reached: it is tried again no sooner than a while.
    QElapsedTimer m_sinceFailure;
};

} // namespace vocalia
