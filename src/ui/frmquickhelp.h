#pragma once

#include <QDialog>

class QLabel;
class QTabWidget;

namespace vocalia {

class ExternalOpener;
class SettingsStore;
class UserPrompts;

// Usage hints on three pages; shown on the first run and from Help.
// Opening it marks "QHShow", so start-up shows it only once.
class FrmQuickHelp : public QDialog
{
    Q_OBJECT
public:
    FrmQuickHelp(SettingsStore &store, ExternalOpener &opener, UserPrompts &prompts, QString makerSite,
                 QWidget *parent = nullptr);

    // Texts of the pages, as shown.
    static QString AcronymText();
    static QString SoundsText();

private:
    QWidget *page(const QList<std::pair<QString, QString>> &sections, bool warning = false);
    void Label8_Click();

    ExternalOpener &m_opener;
    UserPrompts &m_prompts;
    QString m_makerSite;
};

} // namespace vocalia
