/*
 * Holds a slider's bounds and value, and adjusts both before changed() goes out, so a listener
 * sees the value within the range.
 */
#include "buddies/slidermodel.h"

#include <algorithm>

namespace vocalia {

void SliderModel::setMin(int value)
{
    m_min = value;
    // A minimum past the maximum drags the maximum along: setMin(15) on 0..10 gives 15..15 and the
    // value 15. std::clamp needs its bounds in order.
    m_max = std::max(m_max, m_min);
    m_value = std::clamp(m_value, m_min, m_max);
    Q_EMIT changed();
}

void SliderModel::setMax(int value)
{
    m_max = value;
    m_min = std::min(m_min, m_max);
    m_value = std::clamp(m_value, m_min, m_max);
    Q_EMIT changed();
}

void SliderModel::setValue(int value)
{
    m_value = std::clamp(value, m_min, m_max);
    Q_EMIT changed();
}

void SliderModel::userMove(int value)
{
    setValue(value);
    Q_EMIT userMoved();
}

} // namespace vocalia
