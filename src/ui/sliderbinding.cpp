#include "ui/sliderbinding.h"

#include "buddies/slidermodel.h"

#include <QEvent>
#include <QSlider>
#include <QTimer>

namespace vocalia {

SliderBinding::SliderBinding(QSlider *slider, SliderModel &model)
    : QObject(slider), m_slider(slider), m_model(model)
{
    connect(&model, &SliderModel::changed, this, &SliderBinding::show);
    connect(slider, &QSlider::valueChanged, this, [this](int value) {
        if (m_slider->isSliderDown() || value != m_model.value())
            m_model.userMove(value);
    });
    connect(slider, &QSlider::sliderReleased, this, [this] {
        m_clickPending = false;
        m_model.userClick();
    });
    connect(slider, &QAbstractSlider::actionTriggered, this, &SliderBinding::onAction);
    slider->installEventFilter(this);
    show();
}

void SliderBinding::show()
{
    const QSignalBlocker block(m_slider);
    m_slider->setRange(m_model.min(), m_model.max());
    m_slider->setValue(m_model.value());
}

void SliderBinding::onAction(int action)
{
    // Dragging ends with sliderReleased; a move without the handle held is
    // a wheel step.
    if (action == QAbstractSlider::SliderNoAction ||
        (action == QAbstractSlider::SliderMove && m_slider->isSliderDown()))
        return;
    m_clickPending = true;
    if (m_mouseDown)
        return; // the release ends it
    // The action's value reaches the model right after this signal.
    QTimer::singleShot(0, this, [this] {
        if (m_clickPending && !m_mouseDown) {
            m_clickPending = false;
            m_model.userClick();
        }
    });
}

bool SliderBinding::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_slider) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_mouseDown = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_mouseDown = false;
            if (m_clickPending && !m_slider->isSliderDown()) {
                // After the slider has handled the release itself.
                QTimer::singleShot(0, this, [this] {
                    if (m_clickPending) {
                        m_clickPending = false;
                        m_model.userClick();
                    }
                });
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vocalia
