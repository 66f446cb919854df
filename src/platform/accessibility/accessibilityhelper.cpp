#include "platform/accessibility/accessibilityhelper.h"

#include "platform/accessibility/accessibilityhelperprotocol.h"
#include "platform/accessibility/atspiaccessibility.h"
#include "platform/accessibility/atspibus.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QSocketNotifier>
#include <QStringList>

#include <limits>

namespace vocalia {

using helperprotocol::Question;

namespace {

// Controls go over the socket as 32-bit numbers, which is what the table
// of handed-out controls in the helper counts in; one that does not fit
// goes as none rather than as another control.
using Id = quint32;

Id onWire(AccessibleDesktop::Id id)
{
    return id <= std::numeric_limits<Id>::max() ? static_cast<Id>(id) : 0;
}

// One question answered: its result written to out.
void answer(AccessibleDesktop &a, Question question, QDataStream &in, QDataStream &out)
{
    switch (question) {
    case Question::Available:
        a.available();
        return;
    case Question::WindowRoot: {
        quint32 pid = 0;
        QString title, windowClass;
        in >> pid >> title >> windowClass;
        out << onWire(a.windowRoot(pid, title, windowClass));
        return;
    }
    case Question::FindControl: {
        Id parent = 0;
        QString controlClass, title;
        bool titled = false;
        in >> parent >> controlClass >> titled >> title;
        out << onWire(
            a.findControl(parent, controlClass, titled ? std::optional<QString>(title) : std::nullopt));
        return;
    }
    case Question::NextSibling: {
        Id control = 0;
        in >> control;
        out << onWire(a.nextSibling(control));
        return;
    }
    case Question::Name: {
        Id control = 0;
        in >> control;
        out << a.name(control);
        return;
    }
    case Question::Text: {
        Id control = 0;
        in >> control;
        const std::optional<QString> text = a.text(control);
        out << text.has_value() << text.value_or(QString());
        return;
    }
    case Question::TextSince: {
        Id control = 0;
        QString seen;
        qint64 seenEnd = -1, most = 0;
        in >> control >> seen >> seenEnd >> most;
        const TextSince read = a.textSince(control, seen, seenEnd, most);
        out << read.text << read.grown << read.end;
        return;
    }
    case Question::BusNameOf: {
        quint32 pid = 0;
        in >> pid;
        out << QByteArray::fromStdString(a.busNameOf(pid));
        return;
    }
    case Question::ListItems: {
        Id control = 0;
        in >> control;
        const std::optional<QStringList> items = a.listItems(control);
        out << items.has_value() << items.value_or(QStringList());
        return;
    }
    case Question::ConversationViews: {
        Id window = 0;
        in >> window;
        const std::vector<AccessibleDesktop::View> views = a.conversationViews(window);
        out << static_cast<quint32>(views.size());
        for (const AccessibleDesktop::View &view : views)
            out << view.name << onWire(view.control);
        return;
    }
    case Question::Frames: {
        QStringList names;
        helperprotocol::readTexts(in, names);
        helperprotocol::writeFrames(out, a.frames(names));
        return;
    }
    }
}

} // namespace

int serveAccessibility(int socket, const AccessibilityHelperOptions &options)
{
    AtspiAccessibility accessibility(options.timeoutMs, options.nodesKept, options.ownProcess);
    accessibility.setTurnOnAdvice(options.turnOnAdvice);
    // What it says goes back with the next answer.
    QStringList said;
    accessibility.sayTo([&said](const QString &key, const QString &text) { said << key << text; });

    QSocketNotifier questions(socket, QSocketNotifier::Read);
    QObject::connect(&questions, &QSocketNotifier::activated, &questions, [&] {
        const std::optional<QByteArray> frame = helperprotocol::readFrame(socket);
        if (!frame) {
            questions.setEnabled(false);
            QCoreApplication::exit(0);
            return;
        }
        QDataStream in(*frame);
        in.setVersion(helperprotocol::streamVersion());
        quint8 kind = 0;
        QList<quint32> heard;
        in >> kind >> heard;
        for (const quint32 pid : heard)
            accessibility.heardFrom(pid);
        QByteArray result;
        {
            QDataStream out(&result, QIODevice::WriteOnly);
            out.setVersion(helperprotocol::streamVersion());
            answer(accessibility, static_cast<Question>(kind), in, out);
        }
        QByteArray reply;
        {
            QDataStream out(&reply, QIODevice::WriteOnly);
            out.setVersion(helperprotocol::streamVersion());
            out << accessibility.connected() << said;
        }
        said.clear();
        reply += result;
        if (!helperprotocol::writeFrame(socket, reply)) {
            questions.setEnabled(false);
            QCoreApplication::exit(0);
        }
    });
    // The library cannot follow its bus to a new one: the program starts a
    // new helper, which can.
    atspibus::whenLost([&questions] {
        questions.setEnabled(false);
        QCoreApplication::exit(BusGone);
    });
    // The helper process's own event loop, not a wait inside one.
    return QCoreApplication::exec();
}

} // namespace vocalia
