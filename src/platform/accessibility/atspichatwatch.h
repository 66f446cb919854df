#pragma once

#include "base/chatwatch.h"
#include "platform/accessibility/atspiwire.h"
#include "platform/accessibility/chattracker.h"
#include "platform/accessibility/unansweringprograms.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <map>
#include <memory>
#include <set>

class QSocketNotifier;
typedef struct DBusConnection DBusConnection;
typedef struct DBusMessage DBusMessage;

namespace vocalia {

// Watches the chat programs the user named on the accessibility bus: rows
// added to live lists (web and Electron chats), lines added to read-only
// texts (Polari's rooms, terminals), chat list rows whose newest message
// changed (Dino, Gajim).
//
// It has a connection of its own, read from the Qt loop when something
// arrives on it. Only the followed programs' announcements are asked for
// (one set of match rules per program), so the rest of the desktop costs
// nothing. A program is walked once when it is first followed: what it
// shows then is remembered, not told (the walk also wakes Chromium's web
// content and the programs that announce nothing until someone looks).
// Every question has a short time-out, and a program whose questions keep
// running out is left alone for a while.
class AtspiChatWatch : public ChatWatch
{
public:
    struct Limits
    {
        int callMs = 1000;           // one round of questions to a program
        int sightingObjects = 30000; // the most objects a first walk reads
        int rowObjects = 400;        // the most objects of one row
    };

    AtspiChatWatch() : AtspiChatWatch(Limits{}) {}
    explicit AtspiChatWatch(Limits limits);
    ~AtspiChatWatch() override;
    AtspiChatWatch(const AtspiChatWatch &) = delete;
    AtspiChatWatch &operator=(const AtspiChatWatch &) = delete;

    void startWatching(const QStringList &programs) override;
    void stopWatching() override;
    QList<ChatArrival> takeArrivals() override;
    QStringList takeProgramsToRestart() override;

    // Whether it is connected to the accessibility bus.
    bool watching() const { return m_bus != nullptr; }
    // The programs followed now whose first walk is done, by name.
    QStringList sightedPrograms() const;
    // How many live lists (growing logs, chat list rows) of the followed
    // programs are known.
    int shapesKnown(ChatArrival::Shape shape) const;

    // How often the registry's list is looked at again besides its own
    // announcements (a program that registered while a call was waited for).
    static constexpr int RefreshMs = 5000;
    // A process this young may not have joined the bus yet.
    static constexpr double RestartAgeSeconds = 8;

private:
    struct Program
    {
        QString name;
        std::uint32_t pid = 0;
        bool sighted = false;
        // A program that showed no chat yet is walked again now and then
        // (a page it did not announce), less often each time.
        int walks = 0;
        QDeadlineTimer walkAgain;
    };
    // What a path of a program turned out to be.
    enum class Kind { Other, List, InsideList, Log, ChatRow, ChatRowPart };
    struct Shape
    {
        Kind kind = Kind::Other;
        AtspiObject context; // the document or window it is in
        AtspiObject owner;   // a row's or its part's list; a chat row part's row
        AtspiObject row;     // the row a part of a list's row is in
    };
    // Where a walk is.
    struct Walk
    {
        AtspiObject context;
        bool insideLive = false;
        bool insideDocument = false;
    };
    // Announcements taken off the bus in one go, by object.
    struct Batch;

    bool connectToBus();
    void disconnectFromBus();
    void refreshPrograms();
    void follow(const std::string &bus, bool on);
    void readBus();
    void collect(DBusMessage *message, Batch &batch);
    void handle(Batch &batch);

    // First sighting (atspichatsighting.cpp).
    void sight(const std::string &bus);
    void sightTree(const std::string &bus, const AccessibleNode &node, Walk walk);
    void sightDocument(const AtspiObject &document);
    void markRow(const std::string &bus, const AccessibleNode &node, const AtspiObject &list,
                 const AtspiObject &row);
    void markChatRowParts(const std::string &bus, const AccessibleNode &node, const Shape &part);
    // What object is, read when not known; mayBeList: a list is looked for
    // too (children were added to it).
    Shape shapeOf(const AtspiObject &object, bool mayBeList);
    Walk walkAt(const AtspiObject &object);
    QString conversationOf(const Shape &shape);
    QString programName(const std::string &bus) const;
    void listRowsAdded(const AtspiObject &list, const std::vector<AtspiObject> &rows);
    void childrenAdded(const AtspiObject &parent, const std::vector<AtspiObject> &children);
    void textChanged(const AtspiObject &object);
    void busyEnded(const AtspiObject &list);

    void arrive(QList<ChatArrival> arrivals, const std::string &bus, const QString &conversation);
    bool mayAsk(const std::string &bus);
    bool showsChat(const std::string &bus) const;
    void noteAnswer(const std::string &bus);
    static QString keyOf(const AtspiObject &object);

    Limits m_limits;
    QStringList m_programs;
    DBusConnection *m_bus = nullptr;
    std::unique_ptr<AtspiWire> m_wire;
    QObject m_context;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_refresh;
    bool m_reading = false;
    std::map<std::string, Program> m_followed; // by bus name
    std::map<std::string, QString> m_names;    // every program's name, by bus name
    std::map<AtspiObject, Shape> m_shapes;
    std::set<AtspiObject> m_busy; // lists being filled
    // Each document's or window's conversation, and whose name it is.
    struct Conversation
    {
        QString name;
        AtspiObject from;
    };
    std::map<AtspiObject, Conversation> m_conversations;
    ChatTracker m_tracker;
    UnansweringPrograms m_unanswering;
    QList<ChatArrival> m_arrivals;
    QSet<QString> m_toldToRestart;
    QStringList m_announced; // the rows being announced, while a list is first read
};

} // namespace vocalia
