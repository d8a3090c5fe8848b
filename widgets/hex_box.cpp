/*
 * Draws a text from one cached layout and lets the mouse, the keyboard and assistive tools select
 * in it. A new text, size or font only marks the layout as stale; layOut() rebuilds it when a
 * paint or a question about places next needs it, and works out the scroll that brings the end
 * into sight. The selection is a pair of text indexes that the user's actions change through
 * select(), which repaints and passes the news on. With a frame set, a new text is reported there,
 * and settle() compares the box with its last paint to decide on a repaint.
 */
#include "widgets/hex_box.h"

#include <QAccessible>
#include <QApplication>
#include <QBackingStore>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTextOption>
#include <QToolTip>

#include <algorithm>
#include <utility>

#include "widgets/hex_box_accessible.h"

namespace widgets {
namespace {

// Where a plain text box puts its text: this far inside its frame, on every side.
constexpr qreal kMargin = 4;

}  // namespace

HexBox::HexBox(QWidget* parent) : QFrame(parent) {
    // Called by every box, so that the factory is in place before a tool can ask for this box's
    // interface.
    InstallHexBoxAccessible();
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setCursor(Qt::IBeamCursor);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout_.setTextOption(option);
    layout_.setCacheEnabled(true);
}

void HexBox::setPlainText(const QString& text) {
    // The same text again leaves selection, layout and paint as they are.
    if (text == text_)
        return;
    const QString old = std::exchange(text_, text);
    // The old indexes may lie beyond the end of the new text, so they are reset before anyone is
    // told of the change.
    anchor_ = position_ = 0;
    laidOut_ = false;
    if (frame_)
        frame_->changed(*this);
    else
        update();
    if (QAccessible::isActive()) {
        // Reports the whole old text as replaced from offset 0. It is sent after text_ has
        // changed, so a tool that reads the box in answer finds the new text.
        QAccessibleTextUpdateEvent changed(this, 0, old, text_);
        QAccessible::updateAccessibility(&changed);
    }
}

// A text emptied and filled again with the same bytes between two paints needs no repaint. The
// selection counts as well: if it was painted and the change cleared it, the box does repaint. The
// painted indexes start at -1, so a box never painted differs from its record.
bool HexBox::settle() {
    if (text_ == paintedText_ && anchor_ == paintedAnchor_ && position_ == paintedPosition_)
        return false;
    update();
    return true;
}

QString HexBox::selectedText() const {
    // The anchor lies after the position when the user selects leftwards: anchor 5 and position 2
    // give the three characters from 2.
    const int from = std::min(anchor_, position_);
    return text_.mid(from, std::max(anchor_, position_) - from);
}

void HexBox::selectAll() {
    select(0, static_cast<int>(text_.size()));
}

void HexBox::copy() const {
    // Without a selection the clipboard keeps what it has.
    if (anchor_ != position_)
        QApplication::clipboard()->setText(selectedText());
}

// Turns layout coordinates into box coordinates. Painting, characterRect() and positionAt() share
// it, so that they agree on where a character is. Call layOut() first, since that sets scroll_.
QPointF HexBox::textOrigin() const {
    return QPointF(contentsRect().topLeft()) + QPointF(kMargin, kMargin) + scroll_;
}

void HexBox::layOut() {
    if (laidOut_)
        return;
    laidOut_ = true;
    layout_.setFont(font());
    layout_.setText(text_);
    const qreal width = std::max<qreal>(contentsRect().width() - 2 * kMargin, 1);
    // The height decides how many rows fit: contents 40 high and a line spacing of 15 give 36 /
    // 15, so 2 rows. A box too low for even one row still counts as having one.
    const qreal height = contentsRect().height() - kMargin;
    // A box with room for one line keeps the text on it: wrapped, its end would lie below.
    const int rows = std::max(1, static_cast<int>(height / QFontMetricsF(font()).lineSpacing()));
    QTextOption option = layout_.textOption();
    option.setWrapMode(rows == 1 ? QTextOption::NoWrap : QTextOption::WordWrap);
    layout_.setTextOption(option);
    qreal y = 0;
    layout_.beginLayout();
    for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
        // With the leading included, the lines stack at the spacing that the row count is based
        // on.
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout_.endLayout();

    // The text's end in sight, trailing blanks aside.
    scroll_ = QPointF();
    const int lines = layout_.lineCount();
    if (lines == 0)
        return;
    qsizetype end = text_.size();
    while (end > 0 && text_[end - 1].isSpace())
        --end;
    const qreal endX = layout_.lineAt(lines - 1).cursorToX(static_cast<int>(end));
    if (rows == 1 && endX > width)
        scroll_.setX(width - endX);
    else if (lines > rows)
        scroll_.setY(-layout_.lineAt(lines - rows).y());
}

QRect HexBox::characterRect(int index) {
    layOut();
    // The index just past the last character is a place for the caret but has no character, so it
    // gives an empty rectangle.
    if (index < 0 || index >= text_.size())
        return {};
    const QTextLine line = layout_.lineForTextPosition(index);
    if (!line.isValid())
        return {};
    const qreal from = line.cursorToX(index);
    const QPointF origin = textOrigin();
    return QRectF(origin.x() + from, origin.y() + line.y(), line.cursorToX(index + 1) - from,
                  line.height())
        .toRect();
}

// layOut() moves the text only when its end would not fit, so no scroll means that nothing is cut
// off but perhaps trailing blanks.
bool HexBox::showsAllText() {
    layOut();
    return scroll_.isNull();
}

// A text that is not all in sight is all in the tooltip, where the box has no other.
QString HexBox::description() const {
    return describe_ ? describe_() : accessibleDescription();
}

bool HexBox::event(QEvent* event) {
    // A tooltip set on the box goes the usual way through QFrame. Otherwise the describer's text
    // comes first, then the whole text if part of it is out of sight; with neither, a tooltip
    // still showing is hidden.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const QString described = describe_ ? describe_() : QString(); !described.isEmpty())
            QToolTip::showText(help->globalPos(), described, this);
        else if (!showsAllText())
            QToolTip::showText(help->globalPos(), text_.trimmed(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QFrame::event(event);
}

void HexBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    // Only a paint into the window's own store is what the screen shows; grab() and render()
    // paint elsewhere.
    QBackingStore* store = window()->backingStore();
    if (store && redirected(nullptr) == store->paintDevice()) {
        paintedText_ = text_;
        paintedAnchor_ = anchor_;
        paintedPosition_ = position_;
    }
    // Comes after the record above, so that an emptied box counts as painted too and settle() does
    // not ask again.
    if (text_.isEmpty())
        return;
    layOut();
    QPainter painter(this);
    // Scrolled text starts left of or above the contents; the clip keeps it off the frame.
    painter.setClipRect(contentsRect());
    QList<QTextLayout::FormatRange> selections;
    if (anchor_ != position_) {
        QTextLayout::FormatRange range;
        range.start = std::min(anchor_, position_);
        range.length = std::abs(anchor_ - position_);
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        range.format.setBackground(palette().brush(group, QPalette::Highlight));
        range.format.setForeground(palette().brush(group, QPalette::HighlightedText));
        selections.append(range);
    }
    painter.setPen(palette().color(QPalette::Text));
    layout_.draw(&painter, textOrigin(), selections);
}

void HexBox::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // The width sets the wrapping and the height the number of rows, so either one outdates both
    // lines and scroll.
    laidOut_ = false;
}

void HexBox::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        laidOut_ = false;
}

void HexBox::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else {
        // Other keys go to the base class, so that they can still reach the parent.
        QFrame::keyPressEvent(event);
    }
}

int HexBox::positionAt(const QPoint& point) {
    layOut();
    const QPointF at = QPointF(point) - textOrigin();
    if (layout_.lineCount() == 0)
        return 0;
    // A point below all the lines keeps the last one, and its x still counts; a point above the
    // text gives 0.
    QTextLine line = layout_.lineAt(layout_.lineCount() - 1);
    if (at.y() < 0)
        return 0;
    for (int i = 0; i < layout_.lineCount(); ++i) {
        if (at.y() < layout_.lineAt(i).rect().bottom()) {
            line = layout_.lineAt(i);
            break;
        }
    }
    // Gives the cursor place nearest to x, a gap between characters, so the result can be as high
    // as the text's length.
    return line.xToCursor(at.x());
}

// The indexes are taken as they come: callers pass places from 0 to the text's length. An
// unchanged selection causes no repaint and no event.
void HexBox::select(int anchor, int position) {
    if (anchor == anchor_ && position == position_)
        return;
    anchor_ = anchor;
    position_ = position;
    update();
    if (QAccessible::isActive()) {
        QAccessibleTextSelectionEvent selected(this, std::min(anchor_, position_),
                                               std::max(anchor_, position_));
        selected.setCursorPosition(position_);
        QAccessible::updateAccessibility(&selected);
    }
    // Platforms with a mouse selection, such as X11, get the selected text at once. An empty
    // selection is not sent, so that clearing it here leaves the last one there for pasting.
    if (anchor_ != position_ && QApplication::clipboard()->supportsSelection())
        QApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
}

void HexBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const int at = positionAt(event->position().toPoint());
        // With Shift the anchor stays and the selection reaches to the pointer; without it both
        // ends meet there, which clears the selection.
        select((event->modifiers() & Qt::ShiftModifier) ? anchor_ : at, at);
    }
    QFrame::mousePressEvent(event);
}

void HexBox::mouseMoveEvent(QMouseEvent* event) {
    // Dragging moves only the position; the anchor is where the press left it.
    if (event->buttons() & Qt::LeftButton)
        select(anchor_, positionAt(event->position().toPoint()));
}

// The word under the pointer: a run of characters between blanks.
void HexBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int at = positionAt(event->position().toPoint());
    // Grows both ways until a blank or the text's end: in "01 03 FF" a double click at 4 selects 3
    // to 5, the "03". Between two blanks it selects nothing.
    int from = at;
    int to = at;
    while (from > 0 && !text_[from - 1].isSpace())
        --from;
    while (to < text_.size() && !text_[to].isSpace())
        ++to;
    select(from, to);
}

void HexBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copyAction = menu.addAction(tr("&Copy"));
    copyAction->setShortcut(QKeySequence::Copy);
    // The actions are enabled as the box stands when the menu opens; exec() then waits until it
    // closes, so the menu can live on the stack.
    copyAction->setEnabled(anchor_ != position_);
    connect(copyAction, &QAction::triggered, this, [this] { copy(); });
    QAction* all = menu.addAction(tr("Select All"));
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(!text_.isEmpty());
    connect(all, &QAction::triggered, this, [this] { selectAll(); });
    menu.exec(event->globalPos());
}

// The highlight has one colour with focus and another without, so a visible selection is repainted
// here and in focusOutEvent().
void HexBox::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event);
    if (anchor_ != position_)
        update();
}

void HexBox::focusOutEvent(QFocusEvent* event) {
    QFrame::focusOutEvent(event);
    if (anchor_ != position_)
        update();
}

}  // namespace widgets
