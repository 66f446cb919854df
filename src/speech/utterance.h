#pragma once

#include <QString>

#include <functional>

namespace vocalia {

// One thing to say, as it goes to the speech engine: the text, ready to be
// spoken, and the voice it is said in. A voice of 0, a speed or pitch below
// 0 leaves the engine as it is set (the user's own voice and sliders).
struct Utterance
{
    QString text;
    int voice = 0; // the engine's voice number, from 1
    int speed = -1;
    int pitch = -1;
    // Who is speaking, for the lists that show it: the source's caption and
    // the sender's name (empty for text of no sender).
    QString source;
    QString sender;
};

// Text of no sender, said in the voice the engine is set to.
inline Utterance plainUtterance(QString text)
{
    Utterance utterance;
    utterance.text = std::move(text);
    return utterance;
}

// Where utterances go to be spoken, one at a time, in the order they came.
class UtteranceSink
{
public:
    // stopped: Stop silenced or dropped the utterance before its end.
    using WhenDone = std::function<void(bool stopped)>;

    virtual ~UtteranceSink() = default;
    virtual void enqueue(Utterance utterance) = 0;
    // As enqueue(utterance), and whenDone runs once the sink is done with
    // it. A sink that speaks nothing of its own is done at once.
    virtual void enqueue(Utterance utterance, WhenDone whenDone)
    {
        enqueue(std::move(utterance));
        if (whenDone)
            whenDone(false);
    }
};

} // namespace vocalia
