#include "ui/sourcebutton.h"

#include "shell/program.h"
#include "sources/sourcelist.h"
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
    for (const SourceDescriptor *source : sourceDescriptors()) {
        const QString name = source->caption.toString();
        connect(sourceMenu->addAction(name), &QAction::triggered, this,
                [&program, name] { program.chooseSource(name); });
    }
    setMenu(sourceMenu);
    connect(&program.currentSource(), &CurrentSource::captionChanged, this, &QToolButton::setText);
}

} // namespace vocalia
