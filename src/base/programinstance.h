#pragma once

#include <QObject>
#include <QString>

namespace vocalia {

// This start among the copies of the program one user runs. One copy reads
// and speaks at a time: a later start hands over to the running copy, which
// comes to the front, and ends before it has written anything. The running
// copy hears what later starts ask of it through the signals.
class ProgramInstance : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        // This start is the one copy, for as long as the object lives.
        Sole,
        // A copy was running and has been asked to come to the front.
        HandedOver,
        // A copy is running but cannot be reached.
        Unreachable,
    };
    struct Claim
    {
        Outcome outcome = Outcome::Sole;
        // Unreachable: why, in words for the user. Sole: why another copy
        // could not be ruled out; empty when it was.
        QString detail;
    };

    using QObject::QObject;

    // Called once, at start, before anything is written.
    virtual Claim claim() = 0;

Q_SIGNALS:
    // A later start asks this copy to come to the front.
    void activationRequested();
};

} // namespace vocalia
