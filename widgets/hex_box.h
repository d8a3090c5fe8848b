#pragma once

#include <QFrame>
#include <QString>
#include <QTextLayout>

#include <functional>

#include "widgets/settling.h"

namespace widgets {

// A multi-line box that shows text the program writes, for the frames on the line: it draws
// its text from one cached layout instead of a text document, so that writing it on every
// exchange costs a string compare and, when it changed, one layout at the next paint. The
// user can select the text with the mouse or Ctrl+A and copy it with Ctrl+C or the context
// menu; typing changes nothing. A text longer than the box shows its end, as a text box
// scrolled to its last line does: a box one line high keeps the text on one line, scrolled
// left, so that a frame's last bytes are the ones in sight; its tooltip then holds it whole.
class HexBox : public QFrame, public Settling {
    Q_OBJECT

  public:
    explicit HexBox(QWidget* parent = nullptr);

    // From now on a new text is painted with the frame's next pass, not on its own.
    void setFrame(SettlingFrame* frame) { frame_ = frame; }
    bool settle() override;

    // Repaints only when the text changes; a new text clears the selection.
    void setPlainText(const QString& text);
    QString toPlainText() const { return text_; }
    QString selectedText() const;
    void selectAll();
    void copy() const;
    // The selection runs from anchor to position, the text cursor's place.
    int anchor() const { return anchor_; }
    int position() const { return position_; }
    void select(int anchor, int position);

    // Where the character at index lies in the box, as painted.
    QRect characterRect(int index);
    // The index of the character at point, in the box.
    int positionAt(const QPoint& point);
    // Whether every character of the text is in sight.
    bool showsAllText();

    // The box's tooltip and accessible description made when someone asks for them, for a
    // text that changes far more often than it is read. Empty: the box's own.
    void setDescriber(std::function<QString()> describe) { describe_ = std::move(describe); }
    QString description() const;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    QPointF textOrigin() const;
    void layOut();

    QString text_;
    std::function<QString()> describe_;
    SettlingFrame* frame_ = nullptr;
    // What the last paint showed.
    QString paintedText_;
    int paintedAnchor_ = -1;
    int paintedPosition_ = -1;
    QTextLayout layout_;
    bool laidOut_ = false;
    int anchor_ = 0;
    int position_ = 0;
    // How far the text is moved to bring its end into sight.
    QPointF scroll_;
};

}  // namespace widgets
