#pragma once

#include <QWidget>

namespace app {

// A straight line across the widget's rectangle: from its top-left to its bottom-right, or,
// when rising, from its bottom-left to its top-right. A flat rectangle gives a level line.
class LineWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool rising READ rising WRITE setRising)

  public:
    explicit LineWidget(QWidget* parent = nullptr);

    bool rising() const { return rising_; }
    void setRising(bool rising);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool rising_ = false;
};

}  // namespace app
