#include "ui/translatebutton.h"

#include "shell/program.h"
#include "ui/artwork.h"

#include <QMenu>

namespace vocalia {

TranslateButton::TranslateButton(Program &program, QWidget *parent) : QToolButton(parent), m_program(program)
{
    setObjectName(QStringLiteral("tbTranslate"));
    setIcon(toolbarIcon(ToolbarPicture::Translate));
    setText(QStringLiteral("Translate"));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setPopupMode(QToolButton::InstantPopup);
    setMenu(new QMenu(this));
    // Rebuilt after the pick's own handler has returned: its action goes away.
    connect(&m_program.translateMenu(), &dictionaries::DictionaryMenuModel::changed, this,
            &TranslateButton::fillMenu, Qt::QueuedConnection);
    fillMenu();
}

void TranslateButton::fillMenu()
{
    menu()->clear();
    const dictionaries::DictionaryMenuModel &model = m_program.translateMenu();
    for (int i = 0; i < model.entryCount(); ++i) {
        connect(menu()->addAction(model.entryText(i)), &QAction::triggered, this,
                [this, i] { m_program.chooseDictionary(i); });
    }
}

} // namespace vocalia
