#pragma once

#include <QObject>
#include <QString>

namespace vocalia {

// The sources' captions, as the first toolbar button shows them.
namespace sources {
inline constexpr char16_t AolIm[] = u"AOL IM";
inline constexpr char16_t AolChat[] = u"AOL IM - Chat";
inline constexpr char16_t Msn[] = u"MSN";
inline constexpr char16_t ClipBoard[] = u"ClipBoard";
inline constexpr char16_t Pidgin[] = u"Pidgin";
inline constexpr char16_t Konversation[] = u"Konversation";
inline constexpr char16_t Notifications[] = u"Desktop notifications";
// Shown until the settings have chosen a source; it is no source.
inline constexpr char16_t NoSource[] = u"IM Program";
} // namespace sources

// Pictures of the toolbar's image list that the source button shows, and of
// the buddy image list for the rows.
namespace pictures {
inline constexpr int AolBuddy = 1;
inline constexpr int MsnContact = 3;
inline constexpr int AolSource = 7;
inline constexpr int MsnSource = 8;
inline constexpr int ClipBoardSource = 11;
inline constexpr int PidginSource = 12;
inline constexpr int KonversationSource = 13;
inline constexpr int PidginBuddy = 14;
inline constexpr int KonversationBuddy = 15;
inline constexpr int NotificationsSource = 16;
inline constexpr int NotificationSender = 17;
} // namespace pictures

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
    QString m_caption = QString::fromUtf16(sources::NoSource);
    int m_picture = -1;
    QString m_checkedMenu;
};

} // namespace vocalia
