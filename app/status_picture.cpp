/*
 * Keeps the wanted front image apart from the stacking order of the three labels. With a frame,
 * bringToFront() only records the choice and notifies it, and settle() raises the label later;
 * without one, the label is raised at once. attachImages() must come first, as the label pointers
 * are null until then.
 */
#include "app/status_picture.h"

#include <QEvent>
#include <QPixmap>

#include "app/status_images.h"

namespace app {

using form::StatusImage;

StatusPicture::StatusPicture(QWidget* parent) : QWidget(parent) {}

void StatusPicture::attachImages(QLabel* imgNotConnected, QLabel* ImgYellow, QLabel* imgConnected) {
    // labelFor() and drawnInFront() convert between index and enumerator, so this order must match
    // StatusImage.
    images_ = {imgNotConnected, ImgYellow, imgConnected};
    for (StatusImage image :
         {StatusImage::imgNotConnected, StatusImage::ImgYellow, StatusImage::imgConnected}) {
        labelFor(image)->setPixmap(QPixmap::fromImage(StatusDiscImage(image)));
        labelFor(image)->installEventFilter(this);
    }
    front_ = drawnInFront();
}

bool StatusPicture::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTipChange && watched == images_[0]) {
        const QString tip = images_[0]->toolTip();
        const qsizetype lineEnd = tip.indexOf(QLatin1Char('\n'));
        // "A\nB" gives "B"; a tooltip of one line clears the description.
        const QString verdict = lineEnd < 0 ? QString() : tip.mid(lineEnd + 1);
        if (verdict != accessibleDescription())
            setAccessibleDescription(verdict);
    }
    return QWidget::eventFilter(watched, event);
}

QLabel* StatusPicture::labelFor(StatusImage image) const {
    return images_[static_cast<std::size_t>(image)];
}

void StatusPicture::bringToFront(StatusImage image) {
    front_ = image;
    if (frame_)
        frame_->changed(*this);
    else
        labelFor(image)->raise();
}

bool StatusPicture::settle() {
    // Several changes between two calls therefore cost at most one raise.
    if (drawnInFront() == front_)
        return false;
    labelFor(front_)->raise();
    return true;
}

StatusImage StatusPicture::drawnInFront() const {
    // Raising a child moves it to the end of its parent's children: the last one is on top.
    const QObjectList& stack = children();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        for (std::size_t i = 0; i < images_.size(); ++i) {
            if (*it == images_[i])
                return static_cast<StatusImage>(i);
        }
    }
    // Reached only when none of the three labels is a child.
    return StatusImage::imgNotConnected;
}

}  // namespace app
