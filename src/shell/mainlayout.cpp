#include "shell/mainlayout.h"

#include <algorithm>
#include <cmath>

namespace vocalia {

double twipsPerPixel(double logicalDpi)
{
    return 1440.0 / (logicalDpi > 0 && std::isfinite(logicalDpi) ? logicalDpi : 96.0);
}

QRect twipsToPixels(const QRectF &twips, double twipsPerPixel)
{
    const auto px = [twipsPerPixel](double t) { return static_cast<int>(std::lround(t / twipsPerPixel)); };
    return QRect(px(twips.left()), px(twips.top()), px(twips.width()), px(twips.height()));
}

MainLayout layOutMainWindow(double W, double H, double statusBarHeight, double toolbarHeight)
{
    MainLayout l;
    // A non-number would poison every place below; treat it as too small.
    if (!std::isfinite(W))
        W = 0;
    if (!std::isfinite(H))
        H = 0;
    l.snapped = W < MainLayout::MinimumWidth || H < MainLayout::MinimumHeight;
    l.width = std::max(W, MainLayout::MinimumWidth);
    l.height = std::max(H, MainLayout::MinimumHeight);
    W = l.width;
    H = l.height;

    // Design places of what the rules below leave alone.
    l.buddiesHeader = QRectF(0, 720, 2780, 255);
    l.voiceHeader = QRectF(2880, 720, 5415, 255);
    l.buddyList = QRectF(0, 960, 2775, 1980);
    l.voiceList = QRectF(2880, 960, 3375, 1980);
    l.speedLabel = QRectF(0, 3360, MainLayout::LabelWidth, 255);
    l.speedSlider = QRectF(0, 3360, 975, 255);
    l.pitchLabel = QRectF(0, 3360, MainLayout::LabelWidth, 255);
    l.pitchSlider = QRectF(0, 3360, 1335, 255);

    l.buddiesHeader.setWidth(W * 0.35);
    l.buddyList.setWidth(l.buddiesHeader.width());
    l.buddyList.setHeight(H - (statusBarHeight + toolbarHeight + 1150));

    l.voiceHeader.moveLeft(l.buddiesHeader.width() + 100);
    l.voiceHeader.setWidth(W - (l.buddyList.width() + 250));

    l.voiceList.moveLeft(l.voiceHeader.left());
    l.voiceList.setWidth(W - (l.buddyList.width() + 250));
    l.voiceList.setHeight(l.buddyList.height() - 500);

    const double underVoice = l.voiceList.top() + l.voiceList.height() + 50;
    l.speedLabel.moveTop(underVoice);
    l.speedLabel.moveLeft(l.voiceList.left());

    l.speedSlider = QRectF(l.speedLabel.left() + l.speedLabel.width() + 100, l.speedLabel.top(),
                           l.voiceList.width() * 0.33, 500);

    l.pitchLabel.moveTop(underVoice);
    l.pitchLabel.moveLeft(l.voiceList.left() + l.voiceList.width() / 2);

    l.pitchSlider = QRectF(l.pitchLabel.left() + l.pitchLabel.width() + 100, l.pitchLabel.top(),
                           l.voiceList.width() * 0.33, 500);
    return l;
}

TrayStep trayStepFor(const QString &traySetting, bool minimized, bool trayAvailable)
{
    if (traySetting != QLatin1String("1"))
        return TrayStep::LeaveAlone;
    if (!minimized)
        return TrayStep::RemoveIcon;
    return trayAvailable ? TrayStep::ShowIconAndHide : TrayStep::LeaveAlone;
}

} // namespace vocalia
