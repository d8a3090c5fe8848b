#pragma once

#include <QLabel>
#include <QWidget>
#include <array>

#include "form/window_seams.h"

namespace app {

// Picture2: the three status discs stacked at one place; the one in front is the one seen.
class StatusPicture : public QWidget, public form::StatusIndicator {
    Q_OBJECT

  public:
    explicit StatusPicture(QWidget* parent = nullptr);

    // Takes the three image labels the form placed inside and draws their pictures.
    void attachImages(QLabel* imgNotConnected, QLabel* ImgYellow, QLabel* imgConnected);

    void bringToFront(form::StatusImage image) override;
    form::StatusImage front() const;

  private:
    QLabel* labelFor(form::StatusImage image) const;

    std::array<QLabel*, 3> images_{};
};

}  // namespace app
