#pragma once

#include <QLabel>
#include <QWidget>
#include <array>

#include "form/window_seams.h"
#include "widgets/settling.h"

namespace app {

// Picture2: the three status discs stacked at one place; the one in front is the one seen.
// Given a frame, the image brought forward is in front at once, and raised among the three
// when the frame is painted, if it is not the one drawn in front already.
class StatusPicture : public QWidget, public form::StatusIndicator, public widgets::Settling {
    Q_OBJECT

  public:
    explicit StatusPicture(QWidget* parent = nullptr);

    // Takes the three image labels the form placed inside and draws their pictures.
    void attachImages(QLabel* imgNotConnected, QLabel* ImgYellow, QLabel* imgConnected);
    void setFrame(widgets::SettlingFrame* frame) { frame_ = frame; }

    void bringToFront(form::StatusImage image) override;
    form::StatusImage front() const { return front_; }
    // The image on top of the three, the one drawn.
    form::StatusImage drawnInFront() const;
    bool settle() override;

  protected:
    // The images' tooltips carry the last verdict on their second line: it becomes the
    // indicator's accessible description.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLabel* labelFor(form::StatusImage image) const;

    std::array<QLabel*, 3> images_{};
    form::StatusImage front_ = form::StatusImage::imgNotConnected;
    widgets::SettlingFrame* frame_ = nullptr;
};

}  // namespace app
