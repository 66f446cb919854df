#pragma once

#include <QObject>

namespace vocalia {

// A slider's range and value, shown by a slider widget. Changes made here
// from code never count as the user's click.
class SliderModel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    int min() const { return m_min; }
    int max() const { return m_max; }
    int value() const { return m_value; }
    void setMin(int value);
    void setMax(int value);
    // Kept within the range, as a slider keeps it.
    void setValue(int value);

    // The view reports the user's moves and clicks here.
    void userMove(int value);
    void userClick() { Q_EMIT userClicked(); }

Q_SIGNALS:
    // Range or value changed; for the view.
    void changed();
    // The user moved the slider.
    void userMoved();
    void userClicked();

private:
    int m_min = 0;
    int m_max = 10;
    int m_value = 0;
};

} // namespace vocalia
