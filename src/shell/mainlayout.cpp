#include "shell/mainlayout.h"

#include <algorithm>
#include <cmath>

namespace vocalia {

double TwipsPerPixel(double logicalDpi)
{
    return 1440.0 / (logicalDpi > 0 && std::isfinite(logicalDpi) ? logicalDpi : 96.0);
}

QRect TwipsToPixels(const QRectF &twips, double twipsPerPixel)
{
    const auto px = [twipsPerPixel](double t) { return static_cast<int>(std::lround(t / twipsPerPixel)); };
    return QRect(px(twips.left()), px(twips.top()), px(twips.width()), px(twips.height()));
}

MainLayout Form_Resize(double W, double H, double statusBarHeight, double toolbarHeight)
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
    l.lblSearch = QRectF(0, 720, 2780, 255);
    l.lblVoice = QRectF(2880, 720, 5415, 255);
    l.lstBuddies = QRectF(0, 960, 2775, 1980);
    l.lstVoice = QRectF(2880, 960, 3375, 1980);
    l.LabelS = QRectF(0, 3360, MainLayout::LabelWidth, 255);
    l.sspeed = QRectF(0, 3360, 975, 255);
    l.LabelP = QRectF(0, 3360, MainLayout::LabelWidth, 255);
    l.spitch = QRectF(0, 3360, 1335, 255);

    l.lblSearch.setWidth(W * 0.35);
    l.lstBuddies.setWidth(l.lblSearch.width());
    l.lstBuddies.setHeight(H - (statusBarHeight + toolbarHeight + 1150));

    l.lblVoice.moveLeft(l.lblSearch.width() + 100);
    l.lblVoice.setWidth(W - (l.lstBuddies.width() + 250));

    l.lstVoice.moveLeft(l.lblVoice.left());
    l.lstVoice.setWidth(W - (l.lstBuddies.width() + 250));
    l.lstVoice.setHeight(l.lstBuddies.height() - 500);

    const double underVoice = l.lstVoice.top() + l.lstVoice.height() + 50;
    l.LabelS.moveTop(underVoice);
    l.LabelS.moveLeft(l.lstVoice.left());

    l.sspeed =
        QRectF(l.LabelS.left() + l.LabelS.width() + 100, l.LabelS.top(), l.lstVoice.width() * 0.33, 500);

    l.LabelP.moveTop(underVoice);
    l.LabelP.moveLeft(l.lstVoice.left() + l.lstVoice.width() / 2);

    l.spitch =
        QRectF(l.LabelP.left() + l.LabelP.width() + 100, l.LabelP.top(), l.lstVoice.width() * 0.33, 500);
    return l;
}

TrayStep TrayStepFor(const QString &traySetting, bool minimized, bool trayAvailable)
{
    if (traySetting != QLatin1String("1"))
        return TrayStep::LeaveAlone;
    if (!minimized)
        return TrayStep::RemoveIcon;
    return trayAvailable ? TrayStep::ShowIconAndHide : TrayStep::LeaveAlone;
}

} // namespace vocalia
