#include "ui/artwork.h"

#include "buddies/currentsource.h"

#include <QFont>
#include <QFontMetricsF>
#include <QIconEngine>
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
        p.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), -45 * 16,
                  90 * 16);
    }
}

const QColor blue(0x1f, 0x6f, 0xc5);
const QColor lightBlue(0xdc, 0xe9, 0xf8);
const QColor darkBlue(0x1f, 0x3f, 0x6f);
const QColor orange(0xf0, 0x8a, 0x24);
const QColor yellow(0xf8, 0xc0, 0x2c);
const QColor red(0xc8, 0x2a, 0x2a);

// A loudspeaker facing right in the left part of a 16-unit square.
void drawSpeaker(QPainter &p, qreal u)
{
    QPainterPath speaker;
    speaker.moveTo(1.5 * u, 6 * u);
    speaker.lineTo(4.5 * u, 6 * u);
    speaker.lineTo(8.5 * u, 2.5 * u);
    speaker.lineTo(8.5 * u, 13.5 * u);
    speaker.lineTo(4.5 * u, 10 * u);
    speaker.lineTo(1.5 * u, 10 * u);
    speaker.closeSubpath();
    p.setPen(QPen(darkBlue, 0.8 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(blue);
    p.drawPath(speaker);
}

void drawWaves(QPainter &p, qreal u, const QPointF &centre, int count)
{
    p.setPen(QPen(orange, 1.2 * u, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < count; ++i) {
        const qreal radius = (2.5 + 2.2 * i) * u;
        p.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), -50 * 16,
                  100 * 16);
    }
}

void drawBubble(QPainter &p, const QRectF &r, const QColor &fill, bool tailLeft)
{
    const qreal u = r.height() / 8;
    QPainterPath bubble;
    bubble.addRoundedRect(r, 1.8 * u, 1.8 * u);
    QPainterPath tail;
    const qreal x = tailLeft ? r.left() + 1.5 * u : r.right() - 1.5 * u;
    const qreal dx = tailLeft ? 2.5 * u : -2.5 * u;
    tail.moveTo(x, r.bottom() - 0.5 * u);
    tail.lineTo(x - dx * 0.3, r.bottom() + 2.5 * u);
    tail.lineTo(x + dx, r.bottom() - 0.5 * u);
    tail.closeSubpath();
    p.setPen(QPen(fill.darker(140), 0.5 * u));
    p.setBrush(fill);
    p.drawPath(bubble.united(tail));
}

void drawLetter(QPainter &p, const QRectF &r, const QString &letter, const QColor &colour)
{
    QFont font = p.font();
    font.setPixelSize(qMax(1, qRound(r.height() * 0.8)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, letter);
}

// Two conversations overlapping: the messaging programs watched.
void drawSourcesPicture(QPainter &p, qreal u)
{
    drawBubble(p, QRectF(0.5 * u, 1 * u, 10 * u, 7 * u), lightBlue, true);
    drawBubble(p, QRectF(5.5 * u, 6 * u, 10 * u, 7 * u), blue, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF((8 + 2.5 * i) * u, 9.5 * u), 0.9 * u, 0.9 * u);
}

void drawTestPicture(QPainter &p, qreal u)
{
    drawSpeaker(p, u);
    drawWaves(p, u, QPointF(8.5 * u, 8 * u), 2);
}

// A stop sign: a red octagon with a white bar.
void drawStopPicture(QPainter &p, qreal u)
{
    QPainterPath octagon;
    const qreal a = 4.5 * u, b = 11.5 * u, lo = 1 * u, hi = 15 * u;
    octagon.moveTo(a, lo);
    octagon.lineTo(b, lo);
    octagon.lineTo(hi, a);
    octagon.lineTo(hi, b);
    octagon.lineTo(b, hi);
    octagon.lineTo(a, hi);
    octagon.lineTo(lo, b);
    octagon.lineTo(lo, a);
    octagon.closeSubpath();
    p.setPen(QPen(red.darker(140), 0.8 * u));
    p.setBrush(red);
    p.drawPath(octagon);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(4.5 * u, 7 * u, 7 * u, 2 * u), 0.5 * u, 0.5 * u);
}

// A disk with its label and shutter.
void drawSavePicture(QPainter &p, qreal u)
{
    QPainterPath disk;
    disk.moveTo(1.5 * u, 1.5 * u);
    disk.lineTo(12 * u, 1.5 * u);
    disk.lineTo(14.5 * u, 4 * u);
    disk.lineTo(14.5 * u, 14.5 * u);
    disk.lineTo(1.5 * u, 14.5 * u);
    disk.closeSubpath();
    p.setPen(QPen(darkBlue, 0.8 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(blue);
    p.drawPath(disk);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4 * u, 8.5 * u, 8 * u, 5 * u));
    p.setBrush(lightBlue);
    p.drawRect(QRectF(4.5 * u, 2 * u, 6.5 * u, 4 * u));
    p.setBrush(darkBlue);
    p.drawRect(QRectF(8.5 * u, 2.5 * u, 1.5 * u, 3 * u));
}

// The loudspeaker crossed out.
void drawMutePicture(QPainter &p, qreal u)
{
    drawSpeaker(p, u);
    p.setPen(QPen(red, 1.6 * u, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.5 * u, 5.5 * u), QPointF(15 * u, 10.5 * u));
    p.drawLine(QPointF(15 * u, 5.5 * u), QPointF(10.5 * u, 10.5 * u));
}

// The sun behind a cloud.
void drawWeatherPicture(QPainter &p, qreal u)
{
    p.setPen(QPen(orange, 1 * u, Qt::SolidLine, Qt::RoundCap));
    const QPointF sun(6 * u, 6 * u);
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(sun);
        p.rotate(45 * i);
        p.drawLine(QPointF(3.6 * u, 0), QPointF(5.2 * u, 0));
        p.restore();
    }
    p.setPen(Qt::NoPen);
    p.setBrush(yellow);
    p.drawEllipse(sun, 2.8 * u, 2.8 * u);
    QPainterPath cloud;
    cloud.addEllipse(QPointF(7 * u, 11.5 * u), 3 * u, 2.6 * u);
    cloud.addEllipse(QPointF(10.5 * u, 10 * u), 3.5 * u, 3.3 * u);
    cloud.addEllipse(QPointF(13 * u, 12 * u), 2.5 * u, 2.3 * u);
    cloud.addRoundedRect(QRectF(5 * u, 11.5 * u, 10.5 * u, 2.8 * u), 1.4 * u, 1.4 * u);
    cloud.setFillRule(Qt::WindingFill);
    p.setPen(QPen(QColor(0x8a, 0x9b, 0xb0), 0.7 * u));
    p.setBrush(QColor(0xf4, 0xf7, 0xfb));
    p.drawPath(cloud.simplified());
}

// One word becoming another.
void drawTranslatePicture(QPainter &p, qreal u)
{
    drawBubble(p, QRectF(0.5 * u, 0.5 * u, 9 * u, 8 * u), lightBlue, true);
    drawLetter(p, QRectF(0.5 * u, 0.5 * u, 9 * u, 8 * u), QStringLiteral("A"), darkBlue);
    drawBubble(p, QRectF(6.5 * u, 6 * u, 9 * u, 8 * u), blue, false);
    drawLetter(p, QRectF(6.5 * u, 6 * u, 9 * u, 8 * u), QStringLiteral("Z"), Qt::white);
}

// Each picture is drawn in a square of 16 units of u, from its top left
// corner.
using UnitPicture = void (*)(QPainter &p, qreal u);

UnitPicture toolbarPicture(ToolbarPicture picture)
{
    switch (picture) {
    case ToolbarPicture::Sources:
        return drawSourcesPicture;
    case ToolbarPicture::Test:
        return drawTestPicture;
    case ToolbarPicture::Stop:
        return drawStopPicture;
    case ToolbarPicture::Save:
        return drawSavePicture;
    case ToolbarPicture::Mute:
        return drawMutePicture;
    case ToolbarPicture::Weather:
        return drawWeatherPicture;
    case ToolbarPicture::Translate:
        break;
    }
    return drawTranslatePicture;
}

// A person, head and shoulders, in the colour of the program they write from.
void drawPerson(QPainter &p, qreal u, const QColor &colour)
{
    QPainterPath shoulders;
    shoulders.addRoundedRect(QRectF(2 * u, 9.5 * u, 12 * u, 10 * u), 4.5 * u, 4.5 * u);
    QPainterPath below;
    below.addRect(QRectF(0, 0, 16 * u, 15 * u));
    p.setPen(QPen(colour.darker(160), 0.8 * u));
    p.setBrush(colour);
    p.drawPath(shoulders.intersected(below));
    p.drawEllipse(QPointF(8 * u, 5.5 * u), 3.3 * u, 3.3 * u);
}

void drawAolBuddyPicture(QPainter &p, qreal u)
{
    drawPerson(p, u, yellow);
}

void drawMsnContactPicture(QPainter &p, qreal u)
{
    drawPerson(p, u, QColor(0x3f, 0xa3, 0x4d));
}

void drawPidginBuddyPicture(QPainter &p, qreal u)
{
    drawPerson(p, u, QColor(0x8e, 0x6b, 0xbf));
}

void drawKonversationBuddyPicture(QPainter &p, qreal u)
{
    drawPerson(p, u, blue);
}

// A clipboard with a written sheet on it: the one row of the clipboard.
void drawClipBoardPicture(QPainter &p, qreal u)
{
    p.setPen(QPen(QColor(0x6b, 0x4a, 0x2b), 0.8 * u));
    p.setBrush(QColor(0xb5, 0x83, 0x4f));
    p.drawRoundedRect(QRectF(2.5 * u, 2 * u, 11 * u, 13.5 * u), 1.2 * u, 1.2 * u);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4 * u, 4 * u, 8 * u, 10 * u));
    p.setPen(QPen(QColor(0x8a, 0x9b, 0xb0), 0.8 * u));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(5.2 * u, (7 + 2.2 * i) * u), QPointF(10.8 * u, (7 + 2.2 * i) * u));
    p.setPen(QPen(darkBlue, 0.6 * u));
    p.setBrush(QColor(0xa0, 0xa8, 0xb4));
    p.drawRoundedRect(QRectF(5.5 * u, 0.8 * u, 5 * u, 3 * u), 0.8 * u, 0.8 * u);
}

// A bell: a desktop notification's sender.
void drawNotificationSenderPicture(QPainter &p, qreal u)
{
    QPainterPath bell;
    bell.moveTo(2.5 * u, 12.5 * u);
    bell.cubicTo(4 * u, 11 * u, 4 * u, 8.5 * u, 4 * u, 7 * u);
    bell.cubicTo(4 * u, 2.2 * u, 12 * u, 2.2 * u, 12 * u, 7 * u);
    bell.cubicTo(12 * u, 8.5 * u, 12 * u, 11 * u, 13.5 * u, 12.5 * u);
    bell.closeSubpath();
    p.setPen(QPen(orange.darker(150), 0.8 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(orange);
    p.drawEllipse(QPointF(8 * u, 13.5 * u), 1.6 * u, 1.6 * u);
    p.drawEllipse(QPointF(8 * u, 2.4 * u), 1 * u, 1 * u);
    p.setBrush(yellow);
    p.drawPath(bell);
}

// The buddy list's pictures by the number a row carries (the sources'
// descriptors give each source's number).
UnitPicture buddyPicture(int picture)
{
    enum : int {
        YellowPerson = 1,
        GreenPerson = 3,
        Clipboard = 11,
        PurplePerson = 14,
        BluePerson = 15,
        Bell = 17,
        ChatPerson = 19
    };
    switch (picture) {
    case YellowPerson:
        return drawAolBuddyPicture;
    case GreenPerson:
        return drawMsnContactPicture;
    case Clipboard:
        return drawClipBoardPicture;
    case PurplePerson:
    case ChatPerson:
        return drawPidginBuddyPicture;
    case BluePerson:
        return drawKonversationBuddyPicture;
    case Bell:
        return drawNotificationSenderPicture;
    default:
        return nullptr;
    }
}

// Draws a 16-unit picture into the square r.
void drawInSquare(QPainter &p, const QRectF &r, UnitPicture picture)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(r.topLeft());
    picture(p, std::min(r.width(), r.height()) / 16.0);
}

// Paints a picture at whatever size and density it is asked for, so that it
// is drawn for the screen's own pixels, never scaled from another size.
class PictureIconEngine : public QIconEngine
{
public:
    PictureIconEngine(UnitPicture picture, QString key) : m_picture(picture), m_key(std::move(key)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.35);
        const qreal side = std::min(rect.width(), rect.height());
        drawInSquare(
            *painter,
            QRectF(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side),
            m_picture);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // Qt asks for the size in the screen's pixels: the picture is drawn for
    // them and only then given the screen's scale.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        p.end();
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine *clone() const override { return new PictureIconEngine(m_picture, m_key); }
    QString key() const override { return m_key; }

private:
    UnitPicture m_picture;
    QString m_key;
};

} // namespace

QPixmap splashPicture(int width, qreal devicePixelRatio)
{
    const int height = width / 2;
    QPixmap pixmap(QSize(width, height) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    drawMark(p, QRectF(0, 0, height, height));
    const QString name = QStringLiteral("Vocalia!");
    const QRectF textArea(height, 0, width - height - height / 16.0, height);
    QFont font = p.font();
    font.setBold(true);
    // As large as the room allows, whatever font the desktop has.
    for (int size = std::max(1, height / 4); size > 1; --size) {
        font.setPixelSize(size);
        if (QFontMetricsF(font).horizontalAdvance(name) <= textArea.width())
            break;
    }
    p.setFont(font);
    p.setPen(QColor(0x1f, 0x3f, 0x6f));
    p.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, name);
    return pixmap;
}

void drawProgramMark(QPainter &p, const QRectF &r)
{
    drawMark(p, r);
}

QIcon programIcon()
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

QIcon toolbarIcon(ToolbarPicture picture)
{
    return QIcon(new PictureIconEngine(toolbarPicture(picture), QStringLiteral("VocaliaToolbarIcon")));
}

QIcon buddyIcon(int picture)
{
    const UnitPicture drawing = buddyPicture(picture);
    return drawing ? QIcon(new PictureIconEngine(drawing, QStringLiteral("VocaliaBuddyIcon"))) : QIcon();
}

} // namespace vocalia
