// The chat watch's reading of what programs show: the first walk through a
// program, and what each announcement turns out to concern.

#include "platform/accessibility/atspichatwatch.h"

#include "base/logcategories.h"

#include <QDateTime>

namespace vocalia {

namespace {

constexpr const char *RootPath = "/org/a11y/atspi/accessible/root";
constexpr int SightingDepth = 80;
constexpr int RowDepth = 12;
// A subtree a program adds (a page's content appearing) is looked through
// for chat shapes this deep and this far.
constexpr int AddedDepth = 40;
constexpr int AddedObjects = 5000;
constexpr int ContextSteps = 64;
// Objects found to be nothing of interest are forgotten past this many.
constexpr std::size_t RememberedShapes = 200000;

bool isDocument(const QString &role)
{
    return role == QLatin1String("document web") || role == QLatin1String("document frame");
}

bool isWindow(const QString &role)
{
    return role == QLatin1String("frame") || role == QLatin1String("window") ||
           role == QLatin1String("dialog");
}

// A program's own controls (a browser's address bar) may be live too; only
// a page's live lists, and logs by role anywhere, are chats.
bool isChatList(const AccessibleNode &node, bool insideLive, bool insideDocument)
{
    if (!chatshapes::isLiveList(node, insideLive))
        return false;
    return insideDocument || node.role == QLatin1String("log");
}

// "Chat room — Mozilla Firefox" is the page "Chat room".
QString withoutProgramName(const QString &title, const QString &program)
{
    for (const QString &dash : {QStringLiteral(" — "), QStringLiteral(" - "), QStringLiteral(" – ")}) {
        const qsizetype at = title.lastIndexOf(dash);
        if (at > 0 && !program.isEmpty() &&
            title.mid(at + dash.size()).contains(program, Qt::CaseInsensitive))
            return title.left(at);
    }
    return title;
}

bool isBusy(const AccessibleNode &list)
{
    return list.hasState(QStringLiteral("busy")) ||
           list.attribute(QStringLiteral("container-busy")) == QLatin1String("true");
}

} // namespace

void AtspiChatWatch::sight(const std::string &bus)
{
    const auto tree =
        m_wire->readTree({bus, RootPath}, SightingDepth, m_limits.sightingObjects, AtspiWire::All);
    noteAnswer(bus);
    const auto followed = m_followed.find(bus);
    if (!tree || followed == m_followed.end())
        return;
    sightTree(bus, *tree, Walk{});
    Program &program = followed->second;
    program.sighted = true;
    program.walkAgain = QDeadlineTimer(std::int64_t(RefreshMs) << std::min(program.walks++, 6));
    qCDebug(logging::accessibility, "chat watch: %s walked, %d shapes known",
            qPrintable(followed->second.name), int(m_shapes.size()));
}

void AtspiChatWatch::markRow(const std::string &bus, const AccessibleNode &node, const AtspiObject &list,
                             const AtspiObject &row)
{
    const AtspiObject object{bus, node.path.toStdString()};
    m_shapes[object] = Shape{Kind::InsideList, {}, list, row};
    for (const AccessibleNode &child : node.children)
        markRow(bus, child, list, row);
}

void AtspiChatWatch::markChatRowParts(const std::string &bus, const AccessibleNode &node, const Shape &part)
{
    for (const AccessibleNode &child : node.children) {
        m_shapes[{bus, child.path.toStdString()}] = part;
        markChatRowParts(bus, child, part);
    }
}

void AtspiChatWatch::sightTree(const std::string &bus, const AccessibleNode &node, Walk walk)
{
    const AtspiObject object{bus, node.path.toStdString()};
    if (isDocument(node.role)) {
        walk.context = object;
        walk.insideDocument = true;
    } else if (isWindow(node.role) && !walk.insideDocument) {
        walk.context = object;
    }
    if (isChatList(node, walk.insideLive, walk.insideDocument)) {
        // Seen again (a page announced loaded after it was walked): what
        // it shows now may be new.
        if (m_tracker.knowsList(keyOf(object)))
            return;
        m_shapes[object] = Shape{Kind::List, walk.context, {}, {}};
        m_tracker.sightList(keyOf(object), node, m_announced);
        if (isBusy(node))
            m_busy.insert(object);
        for (const AccessibleNode &row : node.children)
            markRow(bus, row, object, {bus, row.path.toStdString()});
        return;
    }
    if (chatshapes::isGrowingLog(node)) {
        if (m_tracker.knowsLog(keyOf(object)))
            return;
        m_shapes[object] = Shape{Kind::Log, walk.context, {}, {}};
        m_tracker.sightLog(keyOf(object), node.text);
        return;
    }
    if (!walk.insideDocument && chatshapes::isChatListRow(node)) {
        m_shapes[object] = Shape{Kind::ChatRow, walk.context, object, {}};
        m_tracker.sightChatRow(keyOf(object), node);
        markChatRowParts(bus, node, Shape{Kind::ChatRowPart, walk.context, object, {}});
        return;
    }
    walk.insideLive = walk.insideLive || chatshapes::isMarkedLive(node);
    for (const AccessibleNode &child : node.children)
        sightTree(bus, child, walk);
}

void AtspiChatWatch::sightDocument(const AtspiObject &document)
{
    const auto tree = m_wire->readTree(document, SightingDepth, m_limits.sightingObjects, AtspiWire::All);
    noteAnswer(document.bus);
    if (tree)
        sightTree(document.bus, *tree, Walk{});
}

AtspiChatWatch::Walk AtspiChatWatch::walkAt(const AtspiObject &object)
{
    // Up to the document (a page) or the window the object is in.
    Walk walk;
    std::optional<AtspiObject> step = object;
    for (int i = 0; step && i < ContextSteps; ++i) {
        const auto node = m_wire->readTree(*step, 0, 1, AtspiWire::Role | AtspiWire::Attributes);
        if (!node)
            break;
        if (i == 0)
            walk.insideLive = false;
        else if (i == 1)
            walk.insideLive = chatshapes::isMarkedLive(*node);
        if (isDocument(node->role)) {
            walk.context = *step;
            walk.insideDocument = true;
            break;
        }
        if (isWindow(node->role))
            walk.context = *step;
        step = m_wire->parentOf(*step);
    }
    return walk;
}

AtspiChatWatch::Shape AtspiChatWatch::shapeOf(const AtspiObject &object, bool mayBeList)
{
    if (const auto known = m_shapes.find(object); known != m_shapes.end())
        return known->second;
    // Text changes in every part of a page: only a log could start there.
    // Remembered only once known for sure.
    if (m_shapes.size() > RememberedShapes)
        std::erase_if(m_shapes, [](const auto &shape) { return shape.second.kind == Kind::Other; });
    Shape shape;
    const auto node = m_wire->readTree(object, 0, 1, AtspiWire::All & ~AtspiWire::Children);
    noteAnswer(object.bus);
    if (!node)
        return shape;
    if (chatshapes::isGrowingLog(*node)) {
        // A log first seen now: what it shows is where it starts.
        shape = Shape{Kind::Log, walkAt(object).context, {}, {}};
        m_tracker.sightLog(keyOf(object), node->text);
    } else if (!mayBeList) {
        // Known for sure only when it could not become a list either.
        if (!chatshapes::isLiveList(*node) && !chatshapes::isMarkedLive(*node))
            m_shapes[object] = shape;
        return shape;
    } else if (chatshapes::isLiveList(*node) || chatshapes::isMarkedLive(*node)) {
        const Walk walk = walkAt(object);
        if (isChatList(*node, walk.insideLive, walk.insideDocument)) {
            shape = Shape{Kind::List, walk.context, {}, {}};
            if (isBusy(*node))
                m_busy.insert(object);
            if (const auto list = m_wire->readTree(object, RowDepth, m_limits.rowObjects)) {
                m_tracker.sightList(keyOf(object), *list, m_announced);
                for (const AccessibleNode &row : list->children)
                    markRow(object.bus, row, object, {object.bus, row.path.toStdString()});
            }
        }
    }
    m_shapes[object] = shape;
    return shape;
}

QString AtspiChatWatch::conversationOf(const Shape &shape)
{
    if (const auto known = m_conversations.find(shape.context); known != m_conversations.end())
        return known->second.name;
    std::optional<AtspiObject> step = shape.context;
    // A page without a title of its own (Firefox's file pages) goes by its
    // window's, less the program's name after it.
    for (int i = 0; step && !step->path.empty() && i < ContextSteps; ++i) {
        const auto context = m_wire->readTree(*step, 0, 1, AtspiWire::Name);
        if (!context)
            return {};
        if (!context->name.isEmpty()) {
            const QString name =
                i == 0 ? context->name : withoutProgramName(context->name, programName(step->bus));
            m_conversations[shape.context] = Conversation{name, *step};
            return name;
        }
        step = m_wire->parentOf(*step);
    }
    return {};
}

QString AtspiChatWatch::programName(const std::string &bus) const
{
    const auto followed = m_followed.find(bus);
    return followed == m_followed.end() ? QString() : followed->second.name;
}

void AtspiChatWatch::listRowsAdded(const AtspiObject &list, const std::vector<AtspiObject> &rows)
{
    const bool busy = m_busy.count(list) != 0;
    QList<AccessibleNode> read;
    for (const AtspiObject &row : rows) {
        auto node = m_wire->readTree(row, RowDepth, m_limits.rowObjects, AtspiWire::All & ~AtspiWire::States);
        if (!node) {
            noteAnswer(row.bus);
            continue;
        }
        markRow(row.bus, *node, list, row);
        read << std::move(*node);
    }
    const QString key = keyOf(list);
    QList<ChatArrival> arrivals = m_tracker.rowsAdded(key, read, busy, QDateTime::currentMSecsSinceEpoch());
    if (!arrivals.isEmpty())
        arrive(std::move(arrivals), list.bus, conversationOf(m_shapes[list]));
}

void AtspiChatWatch::childrenAdded(const AtspiObject &parent, const std::vector<AtspiObject> &children)
{
    // A list first seen now holds the rows just announced: they are new.
    m_announced.clear();
    for (const AtspiObject &child : children)
        m_announced << QString::fromStdString(child.path);
    const Shape shape = shapeOf(parent, true);
    m_announced.clear();
    switch (shape.kind) {
    case Kind::List:
        listRowsAdded(parent, children);
        return;
    case Kind::InsideList:
        // A row filled in after it was added: read whole again.
        listRowsAdded(shape.owner, {shape.row});
        return;
    case Kind::Log:
    case Kind::ChatRow:
    case Kind::ChatRowPart:
        return;
    case Kind::Other:
        break;
    }
    // Something else grew (a page's content appearing): what chat shapes
    // it holds are seen now, not told.
    const Walk walk = walkAt(parent);
    for (const AtspiObject &child : children) {
        if (const auto node = m_wire->readTree(child, AddedDepth, AddedObjects))
            sightTree(child.bus, *node, walk);
        noteAnswer(child.bus);
    }
}

void AtspiChatWatch::textChanged(const AtspiObject &object)
{
    const Shape shape = shapeOf(object, false);
    if (shape.kind == Kind::Log) {
        const auto node = m_wire->readTree(object, 0, 1, AtspiWire::Text);
        noteAnswer(object.bus);
        if (node)
            arrive(m_tracker.logNow(keyOf(object), node->text), object.bus, conversationOf(shape));
    } else if (shape.kind == Kind::ChatRow || shape.kind == Kind::ChatRowPart) {
        const auto row = m_wire->readTree(shape.owner, RowDepth, m_limits.rowObjects);
        noteAnswer(object.bus);
        if (row)
            arrive(m_tracker.chatRowNow(keyOf(shape.owner), *row), object.bus, conversationOf(shape));
    }
}

void AtspiChatWatch::busyEnded(const AtspiObject &list)
{
    if (shapeOf(list, true).kind != Kind::List)
        return;
    std::vector<AtspiObject> rows;
    for (const QString &path : m_tracker.takeRowsWaiting(keyOf(list)))
        rows.push_back({list.bus, path.toStdString()});
    if (!rows.empty())
        listRowsAdded(list, rows);
}

} // namespace vocalia
