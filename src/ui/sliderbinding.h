#pragma once

#include <QObject>

class QSlider;

namespace vocalia {

class SliderModel;

// Binds a slider widget to its model: the model's changes show, the user's
// changes go back to it. Every change the user makes ends in one
// userClicked() on the model: a drag when the handle is let go, a press on
// the groove when the button is released (however often it repeated), a key
// or a wheel step right after the step.
class SliderBinding : public QObject
{
    Q_OBJECT
public:
    SliderBinding(QSlider *slider, SliderModel &model);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void show();
    void onAction(int action);

    QSlider *m_slider;
    SliderModel &m_model;
    bool m_mouseDown = false;
    bool m_clickPending = false;
};

} // namespace vocalia
