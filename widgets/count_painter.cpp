/*
 * Draws a label's count in the label's place by filtering its events. On a paint event the text
 * and the label's settings are checked, the ten digits are shaped if that is still to do, and the
 * text is drawn as one glyph run put together from them. A paint made here is kept from the label;
 * when a check fails the event goes on and the label paints as usual. A font change only marks the
 * shapes as stale, and the next paint that passes the checks makes them anew.
 */
#include "widgets/count_painter.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QRawFont>
#include <QStyleOption>
#include <QTextLayout>

namespace widgets {

// The label is also the parent, so the painter is deleted with it and the reference does not
// outlive the label.
CountPainter::CountPainter(QLabel& label) : QObject(&label), label_(label) {
    label_.installEventFilter(this);
}

bool CountPainter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &label_)
        return false;
    // The font change itself still goes on to the label, as only a paint is ever held back.
    if (event->type() == QEvent::FontChange)
        shaped_ = false;
    return event->type() == QEvent::Paint && paint();
}

bool CountPainter::shapeDigits() {
    // Shaped as a text is, so that each digit has the advance it has among the others.
    QTextLayout layout(QStringLiteral("0123456789"), label_.font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // One run means that a single raw font draws all ten digits, and ten glyphs mean one for each,
    // so that index and digit agree. run_ can hold no more than one font.
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != 10)
        return false;
    const QList<QPointF> positions = runs[0].positions();
    const qreal end = layout.lineAt(0).naturalTextWidth();
    for (int digit = 0; digit < 10; ++digit) {
        glyphs_[static_cast<std::size_t>(digit)] = runs[0].glyphIndexes()[digit];
        // A digit's advance is the distance to the start of the next one; 9 has no next, so the
        // line's width ends it. With 0 at x 0 and 1 at x 8, the advance of 0 is 8.
        const qreal next = digit < 9 ? positions[digit + 1].x() : end;
        advances_[static_cast<std::size_t>(digit)] = next - positions[digit].x();
    }
    run_.setRawFont(runs[0].rawFont());
    return true;
}

bool CountPainter::paint() {
    const QString text = label_.text();
    // The placement below works out only a centred line without indent or margin. The format must
    // be set to PlainText on the label: the default, AutoText, is refused too.
    if (text.isEmpty() || text.size() > 20 || label_.textFormat() != Qt::PlainText ||
        label_.alignment() != Qt::AlignCenter || label_.indent() > 0 || label_.margin() > 0)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    // When shaping fails shaped_ stays false, so the label paints and the next paint tries again.
    if (!shaped_ && !(shaped_ = shapeDigits()))
        return false;

    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(text.size());
    positions.reserve(text.size());
    // Each digit starts where the ones before it end: with advances of 8, "105" has its glyphs at
    // 0, 8 and 16 and a width of 24.
    qreal width = 0;
    for (const QChar c : text) {
        const auto digit = static_cast<std::size_t>(c.unicode() - '0');
        glyphs.append(glyphs_[digit]);
        positions.append(QPointF(width, 0));
        width += advances_[digit];
    }
    // Where QPainter::drawText puts one line centred in the contents.
    const QRectF contents = label_.contentsRect();
    const QRawFont font = run_.rawFont();
    const qreal height = font.ascent() + font.descent();
    if (width > contents.width() || height > contents.height())
        return false;  // clipped as the label clips it
    // Glyphs are placed by their baseline, so the ascent is added to the top of the centred line.
    // Contents 20 high with ascent 11 and descent 3 give a top of 3 and a baseline of 14.
    const QPointF baseline(contents.x() + (contents.width() - width) / 2,
                           contents.y() + (contents.height() - height) / 2 + font.ascent());
    // run_ keeps its raw font from shapeDigits(); only the glyphs and their places change from
    // paint to paint.
    run_.setGlyphIndexes(glyphs);
    run_.setPositions(positions);

    QStyleOption option;
    option.initFrom(&label_);
    QPainter painter(&label_);
    painter.setPen(QPen(option.palette.brush(label_.foregroundRole()), painter.pen().widthF()));
    painter.drawGlyphRun(baseline, run_);
    ++painted_;
    return true;
}

}  // namespace widgets
