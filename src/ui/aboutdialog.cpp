#include "ui/aboutdialog.h"

#include "ui/artwork.h"
#include "ui/twips.h"

#include <QLabel>
#include <QPushButton>

namespace vocalia {

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    // Fixed: every attempt to resize it keeps 5700 x 3000 twips.
    const QSize size = twipsToSize(this, 5700, 3000);
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    const QSize button = ok->sizeHint().expandedTo(QSize(80, 0));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    const int margin = 8;
    const int pictureHeight = size.height() - button.height() - 3 * margin;
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picSplash"));
    const QPixmap splash =
        splashPicture(std::min(2 * pictureHeight, size.width() - 2 * margin), devicePixelRatioF());
    picture->setPixmap(splash);
    const QSize pictureSize = splash.deviceIndependentSize().toSize();
    picture->setGeometry(size.width() / 2 - pictureSize.width() / 2, margin, pictureSize.width(),
                         pictureSize.height());
    ok->setGeometry(size.width() / 2 - button.width() / 2, size.height() - margin - button.height(),
                    button.width(), button.height());

    setFixedSize(size);
    centreOnScreen(this);
}

} // namespace vocalia
