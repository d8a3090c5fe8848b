/*
 * Paints a status disc pixel by pixel: the status picks a palette, the distance from the centre
 * picks each pixel's colour, and the highlight goes on last, over the fill.
 */
#include "app/status_images.h"

#include <cmath>

namespace app {
namespace {

constexpr int kSize = 16;
constexpr double kCentre = 8.0;
constexpr double kRadius = 7.0;  // 14 pixels across
constexpr double kOutlineWidth = 1.0;
constexpr double kEdgeReach = 0.6;  // pixels just outside the outline that it partly covers
constexpr int kHighlight = 4;       // top-left corner of the 2 x 2 highlight

struct Palette {
    QColor fill;
    QColor outline;
    QColor edge;  // invalid: the picture is transparent outside the disc
    QColor highlight;
    QColor background;
};

Palette PaletteFor(form::StatusImage image) {
    const QColor grey(212, 208, 200);
    switch (image) {
        case form::StatusImage::imgNotConnected:
            return {QColor(255, 0, 0), Qt::black, QColor(), Qt::white, Qt::transparent};
        case form::StatusImage::ImgYellow:
            return {QColor(250, 238, 2), QColor(31, 30, 0), QColor(218, 212, 170),
                    QColor(254, 253, 223), grey};
        // Connected takes the green palette after the switch, as would a value outside the
        // enumeration.
        case form::StatusImage::imgConnected:
            break;
    }
    return {QColor(40, 250, 2), QColor(86, 162, 2), QColor(119, 206, 27), Qt::white, grey};
}

}  // namespace

QImage StatusDiscImage(form::StatusImage image) {
    const Palette p = PaletteFor(image);
    QImage picture(kSize, kSize, QImage::Format_ARGB32);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Adding 0.5 measures from the middle of the pixel, which keeps the disc symmetrical
            // about 8.0. In row 7, x = 2 lies 5.52 away and is fill, x = 1 lies 6.52 away and is
            // outline, and x = 0 lies 7.52 away and takes the edge colour, or the background if
            // there is none.
            const double d = std::hypot(x + 0.5 - kCentre, y + 0.5 - kCentre);
            QColor colour = p.background;
            if (d <= kRadius - kOutlineWidth) {
                colour = p.fill;
            } else if (d <= kRadius) {
                colour = p.outline;
            } else if (d <= kRadius + kEdgeReach && p.edge.isValid()) {
                colour = p.edge;
            }
            picture.setPixelColor(x, y, colour);
        }
    }
    for (int y = kHighlight; y < kHighlight + 2; ++y) {
        for (int x = kHighlight; x < kHighlight + 2; ++x)
            picture.setPixelColor(x, y, p.highlight);
    }
    return picture;
}

}  // namespace app
