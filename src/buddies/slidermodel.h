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

    int Min() const { return m_min; }
    int Max() const { return m_max; }
    int Value() const { return m_value; }
    void SetMin(int value);
    void SetMax(int value);
    // Kept within the range, as a slider keeps it.
    void SetValue(int value);

    // The view reports the user's moves and clicks here.
    void UserMove(int value);
    void UserClick() { Q_EMIT Click(); }

Q_SIGNALS:
    // Range or value changed; for the view.
    void changed();
    // The user moved the slider.
    void Change();
    void Click();

private:
    int m_min = 0;
    int m_max = 10;
    int m_value = 0;
};

} // namespace vocalia
