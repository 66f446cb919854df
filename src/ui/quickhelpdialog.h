#pragma once

#include <QDialog>

class QLabel;
class QLayout;
class QTabWidget;

namespace vocalia {

class ExternalOpener;
class SettingsStore;
class UserPrompts;

// Usage hints on three pages; shown on the first run and from Help.
// Opening it marks "QHShow", so start-up shows it only once.
class QuickHelpDialog : public QDialog
{
    Q_OBJECT
public:
    QuickHelpDialog(SettingsStore &store, ExternalOpener &opener, UserPrompts &prompts, QString makerSite,
                    QWidget *parent = nullptr);

    // Texts of the pages, as shown.
    static QString acronymText();
    static QString soundsText();

private:
    // The dialog's parts, top to bottom.
    QLayout *titleRow();
    QTabWidget *hintPages();
    QLayout *supportRow();
    QWidget *page(const QList<std::pair<QString, QString>> &sections, bool warning = false);
    void openSupportPage();

    ExternalOpener &m_opener;
    UserPrompts &m_prompts;
    QString m_makerSite;
};

} // namespace vocalia
