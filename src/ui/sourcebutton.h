#pragma once

#include <QToolButton>

namespace vocalia {

class Program;

// The toolbar's first button: shows the source being read, with the sources
// as its drop-down. A pick there is the same choice as in the "Choose
// Program" menu, check mark included.
class SourceButton : public QToolButton
{
    Q_OBJECT
public:
    explicit SourceButton(Program &program, QWidget *parent = nullptr);
};

} // namespace vocalia
