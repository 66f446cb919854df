#include "buddies/slidermodel.h"

#include <algorithm>

namespace vocalia {

void SliderModel::SetMin(int value)
{
    m_min = value;
    m_max = std::max(m_max, m_min);
    m_value = std::clamp(m_value, m_min, m_max);
    Q_EMIT changed();
}

void SliderModel::SetMax(int value)
{
    m_max = value;
    m_min = std::min(m_min, m_max);
    m_value = std::clamp(m_value, m_min, m_max);
    Q_EMIT changed();
}

void SliderModel::SetValue(int value)
{
    m_value = std::clamp(value, m_min, m_max);
    Q_EMIT changed();
}

void SliderModel::UserMove(int value)
{
    SetValue(value);
    Q_EMIT Change();
}

} // namespace vocalia
