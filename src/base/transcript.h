#pragma once

#include <QString>

#include <cstdio>

namespace vocalia {

// A plain-text log of what the program speaks and the messages it shows,
// for running without a screen or speakers and for end-to-end tests.
// Off unless the environment variable VOCALIA_TRANSCRIPT names a file, or
// "-" for the terminal.
class Transcript
{
public:
    static Transcript &instance();

    void spoken(const QString &text) { write("SPEAK", text); }
    void message(const QString &text) { write("MESSAGE", text); }
    void note(const QString &text) { write("NOTE", text); }
    // A text spoken in another voice than its sender's.
    void voice(const QString &voiceName, const QString &text)
    {
        write("VOICE", voiceName + QStringLiteral(": ") + text);
    }
    bool enabled() const { return m_out != nullptr; }

    // Points the log at a file, "-" for standard output, or "" for none.
    void open(const QString &target);
    ~Transcript();

private:
    Transcript();
    void write(const char *kind, const QString &text);

    FILE *m_out = nullptr;
    bool m_ownsFile = false;
};

} // namespace vocalia
