#include "buddies/currentsource.h"

namespace vocalia {

CurrentSource::CurrentSource(QObject *parent) : QObject(parent) {}

void CurrentSource::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    Q_EMIT captionChanged(m_caption);
}

void CurrentSource::setPicture(int picture)
{
    if (picture == m_picture)
        return;
    m_picture = picture;
    Q_EMIT pictureChanged(m_picture);
}

void CurrentSource::setCheckedMenu(const QString &source)
{
    if (source == m_checkedMenu)
        return;
    m_checkedMenu = source;
    Q_EMIT checkedMenuChanged(m_checkedMenu);
}

} // namespace vocalia
