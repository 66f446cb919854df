#pragma once

#include <QToolButton>

namespace vocalia {

class Program;

// The toolbar's "Translate" button: the translation dictionaries as its
// drop-down, the one in use marked. A pick forgets what was read, as a
// source switch does, and keeps the buddies' voices; it never reaches the
// source switch, so a dictionary named like a source cannot switch it.
class TranslateButton : public QToolButton
{
    Q_OBJECT
public:
    explicit TranslateButton(Program &program, QWidget *parent = nullptr);

private:
    void fillMenu();

    Program &m_program;
};

} // namespace vocalia
