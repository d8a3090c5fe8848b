/*
 * Lays an evaluation out on A4 pages: title and header lines, the table of figures, then plots for
 * each averaging and quantity with a reference. Pages keeps the position y_ on the current page
 * and moves it down as blocks are drawn; text and table rows check for room themselves, plots
 * leave that to the caller. The output goes through a QSaveFile, so the target path changes only
 * at commit().
 */
#include "report/pdf_report.h"

#include <qcustomplot.h>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>

#include "report/evaluation_plots.h"
#include "report/metric_rows.h"
#include "report/report_header.h"

namespace report {
namespace {

constexpr int kDpi = 96;  // device units are then screen pixels, as the plots are laid out in
constexpr int kGap = 12;

// Draws from the top of a page down, starting a new page where the next block does not fit.
class Pages {
  public:
    // The page size is read once, so resolution, paper size and margins must be set on the writer
    // before this.
    Pages(QPdfWriter& writer, QCPPainter& painter)
        : writer_(writer), painter_(painter), width_(writer.width()), height_(writer.height()) {}

    int width() const { return width_; }

    // At the top of a page no new one is begun: a block taller than a page would otherwise leave
    // an empty page before it.
    void room(int needed) {
        if (y_ > 0 && y_ + needed > height_)
            newPage();
    }
    void newPage() {
        writer_.newPage();
        y_ = 0;
    }

    void text(const QString& line, const QFont& font, const QColor& colour = Qt::black) {
        painter_.setFont(font);
        painter_.setPen(colour);
        // Measured against the writer, not the screen, and with the flags used for drawing, so the
        // height fits the wrapped text. room() must come before drawText, as it may set y_ back to
        // 0.
        const QFontMetrics metrics(font, &writer_);
        const QRect box = metrics.boundingRect(QRect(0, 0, width_, height_),
                                               Qt::TextWordWrap | Qt::AlignLeft, line);
        room(box.height());
        painter_.drawText(QRect(0, y_, width_, box.height()), Qt::TextWordWrap | Qt::AlignLeft,
                          line);
        y_ += box.height();
    }

    void gap(int pixels = kGap) { y_ += pixels; }

    // A plot filled by fill, drawn as vectors at the given place of the current line.
    template <typename Fill>
    void plot(int x, int w, int h, Fill fill) {
        // Neither checks for room nor moves y_: the caller does room() before and advance() after,
        // which lets two plots share a line. toPainter draws from the origin, hence the
        // translation.
        QCustomPlot plot;
        plot.setAttribute(Qt::WA_DontShowOnScreen);
        plot.resize(w, h);
        fill(plot);
        painter_.save();
        painter_.translate(x, y_);
        plot.toPainter(&painter_, w, h);
        painter_.restore();
    }
    void advance(int h) { y_ += h; }

    void table(const std::vector<MetricRow>& rows);

  private:
    void tableRow(const QStringList& cells, const QList<int>& widths, const QFont& font,
                  const QColor& fill, const QColor& markColour);

    QPdfWriter& writer_;
    QCPPainter& painter_;
    int width_;
    int height_;
    int y_ = 0;
};

void Pages::tableRow(const QStringList& cells, const QList<int>& widths, const QFont& font,
                     const QColor& fill, const QColor& markColour) {
    const QFontMetrics metrics(font, &writer_);
    const int h = metrics.height() + 6;
    room(h);
    // A default QColor is invalid: here it means no fill, and for markColour a last cell in black.
    if (fill.isValid())
        painter_.fillRect(QRect(0, y_, width_, h), fill);
    painter_.setFont(font);
    int x = 0;
    for (int c = 0; c < cells.size(); ++c) {
        painter_.setPen(c == cells.size() - 1 && markColour.isValid() ? markColour : Qt::black);
        // With 3 pixels of padding on both sides, a column of 60 leaves 54 for the text. A row is
        // one line high, so longer text is cut with an ellipsis.
        painter_.drawText(QRect(x + 3, y_, widths[c] - 6, h), Qt::AlignVCenter | Qt::AlignLeft,
                          metrics.elidedText(cells[c], Qt::ElideRight, widths[c] - 6));
        x += widths[c];
    }
    painter_.setPen(QColor(210, 210, 210));
    painter_.drawLine(QLineF(0, y_ + h, width_, y_ + h));
    y_ += h;
}

void Pages::table(const std::vector<MetricRow>& rows) {
    // Shares of the width: averaging, quantity, subject, metric, value, target, mark.
    const QList<int> shares = {6, 7, 24, 17, 16, 16, 9};
    // The shares add up to 95. Division rounds down: at a width of 680 the first column gets 680 *
    // 6 / 95 = 42, and the columns together never exceed the width.
    QList<int> widths;
    for (const int s : shares)
        widths << width_ * s / 95;
    QFont font;
    font.setPointSizeF(8);
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(font, &writer_);
    const QStringList headers = MetricTexts::headers();
    const QColor headerFill(225, 230, 240);
    tableRow(headers, widths, bold, headerFill, {});
    for (const MetricRow& row : rows) {
        // Breaks a row earlier than room() in tableRow would, so that the break happens here,
        // where the header can be repeated. With rows of 20 on a page of 1000, a new page starts
        // once y_ is above 960.
        if (y_ + 2 * (metrics.height() + 6) > height_) {
            newPage();
            tableRow(headers, widths, bold, headerFill, {});
        }
        const QColor colour = row.mark == evaluate::Mark::Met      ? QColor(20, 130, 40)
                              : row.mark == evaluate::Mark::NotMet ? QColor(200, 30, 30)
                                                                   : QColor(110, 110, 110);
        tableRow({row.averaging, row.quantity, row.subject, row.metric, row.value, row.target,
                  MetricTexts::mark(row.mark)},
                 widths, font, {}, colour);
    }
}

void DrawQuantity(Pages& pages, const evaluate::Evaluation& evaluation,
                  const evaluate::AveragingResult& averaging,
                  const evaluate::QuantityResult& result) {
    const int w = pages.width();
    pages.newPage();
    QFont heading;
    heading.setPointSizeF(12);
    heading.setBold(true);
    pages.text(PlotHeading(averaging, result), heading);
    pages.gap();
    const int timeHeight = w / 2;
    pages.plot(0, w, timeHeight,
               [&](QCustomPlot& plot) { FillTimePlot(plot, evaluation, averaging, result); });
    pages.advance(timeHeight + kGap);

    // The scatters two abreast, square.
    const int side = (w - kGap) / 2;
    const std::vector<Scatter> scatters = UnitScatters(evaluation, averaging, result);
    for (std::size_t i = 0; i < scatters.size(); i += 2) {
        // Room is asked once for the pair, so both stand on one page; an odd last scatter stands
        // alone on the left. With w = 680 the side is 334, and the second plot runs from 346 to
        // 680.
        pages.room(side);
        for (std::size_t j = i; j < std::min(i + 2, scatters.size()); ++j) {
            pages.plot(static_cast<int>(j - i) * (side + kGap), side, side,
                       [&](QCustomPlot& plot) { FillScatter(plot, scatters[j]); });
        }
        pages.advance(side + kGap);
    }
    const int uptimeHeight = w * 3 / 8;
    pages.room(uptimeHeight);
    pages.plot(0, w, uptimeHeight,
               [&](QCustomPlot& plot) { FillUptimePlot(plot, evaluation, averaging, result); });
    pages.advance(uptimeHeight + kGap);
}

}  // namespace

QString WritePdfReport(const evaluate::Evaluation& evaluation, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    {
        // The block ends before commit(): painter.end() finishes the document and the writer is
        // destroyed while file is still open. An early return leaves the file uncommitted, and
        // QSaveFile then discards what was written.
        QPdfWriter writer(&file);
        writer.setResolution(kDpi);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setTitle(ReportHeader::title());
        writer.setCreator(QStringLiteral("pmtest %1").arg(QStringLiteral(PMTEST_VERSION)));
        QCPPainter painter;
        if (!painter.begin(&writer))
            return file.errorString();
        // setMode switches one flag on and leaves the others, so both modes hold. Without caching,
        // labels are drawn as text and not as stored pixmaps.
        painter.setMode(QCPPainter::pmVectorized);
        painter.setMode(QCPPainter::pmNoCaching);
        Pages pages(writer, painter);

        QFont title;
        title.setPointSizeF(16);
        title.setBold(true);
        QFont body;
        body.setPointSizeF(9);
        pages.text(ReportHeader::title(), title);
        pages.gap();
        for (const QString& line : ReportHeader::lines(evaluation))
            pages.text(line, body);
        pages.gap();
        pages.table(MetricRows(evaluation));
        for (const evaluate::AveragingResult& averaging : evaluation.averagings) {
            for (const evaluate::QuantityResult& result : averaging.quantities) {
                if (result.hasReference)
                    DrawQuantity(pages, evaluation, averaging, result);
            }
        }
        painter.end();
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

}  // namespace report
