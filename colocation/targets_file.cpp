/*
 * Reads evaluation targets from a JSON file, laid over the built-in ones. ReadTargets starts from
 * EpaTargets and replaces each range the file names, finding the member to write through
 * kTargetKeys. Unknown keys and malformed ranges end the reading with a reason, and then no
 * targets are returned, not even those read before.
 */
#include "colocation/targets_file.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace colocation {

using evaluate::QuantityTargets;

// Ties each JSON key to the member it sets; a new target needs an entry here and a larger array
// size, and the loop in ReadTargets then accepts it.
const TargetKey kTargetKeys[8] = {
    {"slope", &QuantityTargets::slope},
    {"intercept", &QuantityTargets::intercept},
    {"r_squared", &QuantityTargets::rSquared},
    {"uptime_percent", &QuantityTargets::uptimePercent},
    {"rmse", &QuantityTargets::rmse},
    {"nrmse_percent", &QuantityTargets::nrmsePercent},
    {"sd", &QuantityTargets::sd},
    {"cv_percent", &QuantityTargets::cvPercent},
};

namespace {

// Leaves side untouched for null and for a refused value, so it relies on the caller passing a
// fresh Range.
bool ReadSide(const QJsonValue& value, double& side) {
    if (value.isNull()) {
        return true;  // open: the default infinity stays
    }
    if (!value.isDouble() || !std::isfinite(value.toDouble())) {
        return false;
    }
    side = value.toDouble();
    return true;
}

}  // namespace

std::optional<evaluate::Targets> ReadTargets(const QString& path, InputError& error) {
    // Filled in before anything can fail, so it names the file even after a success; the returned
    // optional tells whether the reading worked.
    error = {path, 0, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error.reason = file.errorString();
        return std::nullopt;
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError || !document.isObject()) {
        error.reason = parse.error != QJsonParseError::NoError
                           ? QStringLiteral("not JSON at byte %1: %2")
                                 .arg(parse.offset)
                                 .arg(parse.errorString())
                           : QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    // What the file leaves out keeps these values: a file with only pm25.slope changes that one
    // range.
    evaluate::Targets targets = evaluate::EpaTargets();
    // Without a "source" string the path itself names the origin of the targets.
    targets.source = root.value("source").toString(QStringLiteral("%1").arg(path)).toStdString();
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key() == "source") {
            continue;
        }
        if (it.key() != "pm25" && it.key() != "pm10") {
            error.reason = QStringLiteral("unknown key '%1' (source, pm25, pm10)").arg(it.key());
            return std::nullopt;
        }
        QuantityTargets& quantity =
            targets.For(it.key() == "pm25" ? evaluate::Quantity::Pm25 : evaluate::Quantity::Pm10);
        const QJsonObject ranges = it.value().toObject();
        for (auto r = ranges.begin(); r != ranges.end(); ++r) {
            const TargetKey* key = nullptr;
            for (const TargetKey& k : kTargetKeys) {
                if (r.key() == QLatin1String(k.key)) {
                    key = &k;
                }
            }
            const QJsonArray pair = r.value().toArray();
            // Starts open on both sides and replaces the old range as a whole: [null, 1.1] removes
            // the lower limit and does not keep the built-in one.
            evaluate::Range range;
            // The size is tested before the elements are read; a value that is no array turns into
            // an empty one and fails there. Equal sides such as [1, 1] are accepted, and so is
            // [null, null].
            if (key == nullptr || pair.size() != 2 || !ReadSide(pair[0], range.min) ||
                !ReadSide(pair[1], range.max) || range.min > range.max) {
                error.reason = key == nullptr
                                   ? QStringLiteral("unknown target '%1.%2'").arg(it.key(), r.key())
                                   : QStringLiteral(
                                         "%1.%2 is not [min, max] with finite numbers or null, "
                                         "min <= max")
                                         .arg(it.key(), r.key());
                return std::nullopt;
            }
            quantity.*(key->range) = range;
        }
    }
    return targets;
}

}  // namespace colocation
