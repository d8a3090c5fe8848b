#include "app/app_icon.h"

#include <QPainter>
#include <QPixmap>

namespace app {

constexpr int kIconSize = 32;

// A green sensor disc behind a dust cloud of grey dots: the tool's status disc, measuring.
// Drawn on a 32 x 32 grid and scaled to the size asked for.
QImage AppIconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / double(kIconSize), size / double(kIconSize));
    p.setPen(QPen(QColor(86, 162, 2), 2));
    p.setBrush(QColor(40, 250, 2));
    p.drawEllipse(QRectF(3, 3, 26, 26));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 90, 90));
    const QPointF dots[] = {{11, 12}, {17, 9}, {21, 15}, {14, 19}, {20, 22}, {10, 22}, {24, 10}};
    for (const QPointF& dot : dots)
        p.drawEllipse(dot, 1.8, 1.8);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8, 7, 3, 3));
    p.end();
    return image;
}

QImage AppIconImage() {
    return AppIconImage(kIconSize).convertToFormat(QImage::Format_Indexed8);
}

QIcon AppIcon() {
    return QIcon(QPixmap::fromImage(AppIconImage()));
}

}  // namespace app
