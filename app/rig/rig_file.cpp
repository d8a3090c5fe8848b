/*
 * Reads an INI file in which each group describes one sensor, filling absent keys with defaults.
 */
#include "app/rig/rig_file.h"

#include <QFile>
#include <QSettings>

namespace app {

std::optional<std::vector<RigSensor>> ReadRigFile(const QString& path, QString& error) {
    // QSettings treats a missing file as an empty one without an error, so absence has to be
    // checked separately.
    if (!QFile::exists(path)) {
        error = RigLines::tr("无法读取 %1：文件不存在").arg(path);
        return std::nullopt;
    }
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        error = RigLines::tr("无法读取 %1：格式错误").arg(path);
        return std::nullopt;
    }
    std::vector<RigSensor> sensors;
    for (const QString& group : file.childGroups()) {
        file.beginGroup(group);
        RigSensor sensor;
        // A group without a label is named after itself: [pump] becomes "pump". A missing port
        // stays empty, and nothing here rejects it.
        sensor.label = file.value(QStringLiteral("label"), group).toString();
        sensor.port = file.value(QStringLiteral("port")).toString();
        sensor.address = file.value(QStringLiteral("address"), 1).toInt();
        sensor.baud = file.value(QStringLiteral("baud"), 9600).toInt();
        sensor.intervalMs = file.value(QStringLiteral("interval"), 0).toInt();
        sensor.timeoutMs = file.value(QStringLiteral("timeout"), 1000).toInt();
        file.endGroup();
        sensors.push_back(sensor);
    }
    return sensors;
}

}  // namespace app
