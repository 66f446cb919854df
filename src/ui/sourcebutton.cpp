#include "ui/sourcebutton.h"

#include "shell/program.h"
#include "ui/artwork.h"

#include <QMenu>

namespace vocalia {

SourceButton::SourceButton(Program &program, QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("tbSource"));
    setIcon(toolbarIcon(ToolbarPicture::Sources));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setPopupMode(QToolButton::InstantPopup);
    setText(program.currentSource().caption());
    auto *sourceMenu = new QMenu(this);
    for (const char16_t *source : {sources::AolIm, sources::AolChat, sources::Msn, sources::ClipBoard,
                                   sources::Pidgin, sources::Konversation, sources::Notifications}) {
        const QString name = QString::fromUtf16(source);
        connect(sourceMenu->addAction(name), &QAction::triggered, this,
                [&program, name] { program.chooseSource(name); });
    }
    setMenu(sourceMenu);
    connect(&program.currentSource(), &CurrentSource::captionChanged, this, &QToolButton::setText);
}

} // namespace vocalia
