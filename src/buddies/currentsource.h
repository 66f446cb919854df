#pragma once

#include <QObject>
#include <QString>

namespace vocalia {

// Shown until the settings have chosen a source; it is no source.
inline constexpr char16_t NoSourceCaption[] = u"IM Program";

// The source messages are read from: the caption and picture of the first
// toolbar button, and which "Choose Program" entry carries the check mark.
// The caption is the only record of the source; the poll loop and the
// profile keys read it here.
class CurrentSource : public QObject
{
    Q_OBJECT
public:
    explicit CurrentSource(QObject *parent = nullptr);

    const QString &caption() const { return m_caption; }
    int picture() const { return m_picture; }
    void setCaption(const QString &caption);
    void setPicture(int picture);

    // The source whose menu entry is checked; empty for none.
    const QString &checkedMenu() const { return m_checkedMenu; }
    void uncheckSourceMenus() { setCheckedMenu(QString()); }
    void setCheckedMenu(const QString &source);

Q_SIGNALS:
    void captionChanged(const QString &caption);
    void pictureChanged(int picture);
    void checkedMenuChanged(const QString &source);

private:
    QString m_caption = QString::fromUtf16(NoSourceCaption);
    int m_picture = -1;
    QString m_checkedMenu;
};

} // namespace vocalia
