/*
 * Composes the title and the opening text lines of the report from an evaluation. Unknown times
 * and periods are shown as a dash, so their lines stay in place.
 */
#include "report/report_header.h"

#include <QDateTime>

#include "report/metric_rows.h"

namespace report {
namespace {

QString Utc(std::int64_t ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate);
}

QString Period(std::int64_t ms) {
    if (ms <= 0)
        return QStringLiteral("—");
    // 1500 gives "1500 ms" and 60000 gives "60 s": seconds are used only where nothing is lost.
    if (ms % 1000 != 0)
        return QStringLiteral("%1 ms").arg(ms);
    return QStringLiteral("%1 s").arg(ms / 1000);
}

}  // namespace

QString ReportHeader::title() {
    return tr("颗粒物传感器共置评估报告");
}

QStringList ReportHeader::lines(const evaluate::Evaluation& e) {
    QStringList lines;
    lines << tr("生成：pmtest %1，%2")
                 .arg(QStringLiteral(PMTEST_VERSION),
                      QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    // arg() with several texts fills them in at once, so a "%2" inside the reference's name is not
    // taken for a placeholder.
    lines << tr("参考：%1（周期 %2）")
                 .arg(QString::fromStdString(e.reference), Period(e.referencePeriodMs));
    lines << tr("时段：%1 至 %2 (UTC)")
                 .arg(e.firstMs ? Utc(*e.firstMs) : QStringLiteral("—"),
                      e.lastMs ? Utc(*e.lastMs) : QStringLiteral("—"));
    QStringList averagings;
    for (const evaluate::AveragingResult& a : e.averagings)
        averagings << QString::fromStdString(a.name);
    // The 75 % is part of the translated text and is not read from e.
    lines << tr("平均：%1；区间内有效读数不少于应有读数的 75 % 时该区间有效")
                 .arg(averagings.join(QStringLiteral(", ")));
    lines << tr("目标：%1").arg(QString::fromStdString(e.targets.source));
    lines << tr("单元（%1 个）：").arg(e.units.size());
    for (std::size_t i = 0; i < e.units.size(); ++i) {
        // unitPeriodMs may be shorter than units; a unit without an entry gets 0, which Period
        // shows as a dash.
        const std::int64_t period = i < e.unitPeriodMs.size() ? e.unitPeriodMs[i] : 0;
        lines << tr("    %1，轮询周期 %2").arg(MetricTexts::unitName(e.units[i]), Period(period));
    }
    lines << tr("输入：%1 行，其中 %2 行通讯未成功，%3 行时间重复（跳过），%4 行时间倒序")
                 .arg(e.notes.rows)
                 .arg(e.notes.badReadings)
                 .arg(e.notes.duplicates)
                 .arg(e.notes.outOfOrder);
    lines << (e.AllMet() ? tr("结论：全部目标达标") : tr("结论：有目标未达标"));
    return lines;
}

}  // namespace report
