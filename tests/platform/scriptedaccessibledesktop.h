#pragma once

#include "platform/accessibility/accessibledesktop.h"

#include <map>
#include <utility>

namespace vocalia::test {

// An accessibility bus that answers as the test sets it up: the programs and
// frames it lists (of those asked for, letter case ignored, as the bus
// does), the conversation views and controls found in a window, and the
// controls' texts. A window is found from its frame's process and name.
// What was asked is counted.
class ScriptedAccessibleDesktop : public AccessibleDesktop
{
public:
    std::vector<ProgramFrames> programs;
    std::map<Id, std::vector<View>> views;         // by window
    std::map<std::pair<Id, QString>, Id> controls; // by window and control class
    std::map<Id, QString> texts;                   // by control
    QStringList askedNames;                        // by the last frames()
    int framesAsked = 0;
    int windowRootsAsked = 0;

    bool available() override { return true; }
    // The window of the frame of process pid named title, as the bus lists it.
    Id windowRoot(std::uint32_t pid, const QString &title, const QString &) override
    {
        ++windowRootsAsked;
        for (const ProgramFrames &program : programs) {
            for (const Frame &frame : program.frames) {
                if (program.pid == pid && frame.name == title)
                    return frame.window;
            }
        }
        return 0;
    }
    Id findControl(Id parent, const QString &controlClass, const std::optional<QString> &) override
    {
        const auto it = controls.find({parent, controlClass});
        return it == controls.end() ? 0 : it->second;
    }
    Id nextSibling(Id) override { return 0; }
    QString name(Id) override { return QString(); }
    std::optional<QString> text(Id control) override
    {
        const auto it = texts.find(control);
        return it == texts.end() ? std::nullopt : std::optional(it->second);
    }
    TextSince textSince(Id control, const QString &, qint64, qint64) override
    {
        const std::optional<QString> whole = text(control);
        return whole ? TextSince{*whole, false, whole->size()} : TextSince{QString(), false, -1};
    }
    void heardFrom(std::uint32_t) override {}
    std::string busNameOf(std::uint32_t) override { return std::string(); }
    std::optional<QStringList> listItems(Id) override { return std::nullopt; }
    std::vector<View> conversationViews(Id window) override
    {
        const auto it = views.find(window);
        return it == views.end() ? std::vector<View>() : it->second;
    }
    std::vector<ProgramFrames> frames(const QStringList &names) override
    {
        ++framesAsked;
        askedNames = names;
        std::vector<ProgramFrames> named;
        for (const ProgramFrames &program : programs) {
            if (names.contains(program.name, Qt::CaseInsensitive))
                named.push_back(program);
        }
        return named;
    }

    // A program that answers, with frames named names (each its own path
    // and a window number from firstWindow on).
    static ProgramFrames program(std::uint32_t pid, const QString &name, const QStringList &frameNames,
                                 Id firstWindow)
    {
        ProgramFrames p{pid, ":1." + std::to_string(pid), name, true, {}};
        for (const QString &frameName : frameNames) {
            Frame frame;
            frame.window = firstWindow++;
            frame.path = "/org/a11y/atspi/accessible/" + QByteArray::number(qulonglong(frame.window));
            frame.name = frameName;
            p.frames.push_back(std::move(frame));
        }
        return p;
    }
};

} // namespace vocalia::test
