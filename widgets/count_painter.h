#pragma once

#include <QGlyphRun>
#include <QObject>
#include <array>

class QLabel;

namespace widgets {

// Paints a label that shows a count from the glyphs of its digits, shaped once. A counter
// shows a new count at every frame, and shaping a text anew costs more than the rest of the
// label's paint. The pixels are the label's own: the same glyphs at the same places, in its
// alignment and colour. Any other text, a rich one or a pixmap, the label paints itself.
class CountPainter : public QObject {
    Q_OBJECT

  public:
    explicit CountPainter(QLabel& label);
    // The paints it made in the label's place.
    int painted() const { return painted_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Shapes the ten digits in the label's font; false when the font has no such glyphs.
    bool shapeDigits();
    bool paint();

    QLabel& label_;
    bool shaped_ = false;
    std::array<quint32, 10> glyphs_{};
    std::array<qreal, 10> advances_{};
    QGlyphRun run_;  // in the digits' raw font, set once they are shaped
    int painted_ = 0;
};

}  // namespace widgets
