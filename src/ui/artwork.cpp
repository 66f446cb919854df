#include "ui/artwork.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace vocalia {

namespace {

// A speech bubble with sound waves: the program's mark.
void drawMark(QPainter &p, const QRectF &r)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal u = r.width() / 16.0;
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(r.left() + u, r.top() + 2 * u, 10 * u, 8 * u), 2.5 * u, 2.5 * u);
    QPainterPath tail;
    tail.moveTo(r.left() + 3 * u, r.top() + 9 * u);
    tail.lineTo(r.left() + 2.5 * u, r.top() + 13 * u);
    tail.lineTo(r.left() + 6.5 * u, r.top() + 9.5 * u);
    tail.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x6f, 0xc5));
    p.drawPath(bubble.united(tail));

    p.setBrush(Qt::white);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(r.left() + (3.5 + 2.5 * i) * u, r.top() + 6 * u), 0.9 * u, 0.9 * u);

    QPen wave(QColor(0xf0, 0x8a, 0x24), 1.1 * u, Qt::SolidLine, Qt::RoundCap);
    p.setPen(wave);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 2; ++i) {
        const qreal radius = (2 + 1.8 * i) * u;
        const QPointF centre(r.left() + 10.5 * u, r.top() + 6 * u);
        p.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), -45 * 16, 90 * 16);
    }
}

} // namespace

QPixmap SplashPicture(int width, qreal devicePixelRatio)
{
    const int height = width / 2;
    QPixmap pixmap(QSize(width, height) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    drawMark(p, QRectF(0, 0, height, height));
    QFont font = p.font();
    font.setPixelSize(height / 4);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x1f, 0x3f, 0x6f));
    p.drawText(QRectF(height, 0, width - height, height), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Vocalia!"));
    return pixmap;
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        drawMark(p, QRectF(0, 0, size, size));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace vocalia
