#pragma once

#include <QString>
#include <optional>

#include "serial/open_failure.h"
#include "serial/port_directory.h"
#include "words/said.h"

namespace words {

// Why a port is not open, with the device: "设备 /dev/ttyUSB0 不存在"; empty for None.
QString PortFailureText(const serial::PortFailure& failure, Wording wording);

// The line event of a port opened again by itself: "COM1 已重新连接：/dev/ttyUSB0".
QString ReconnectedText(int commPort, const QString& device, Wording wording);

// What the adapter calls itself, or how a named port came to be listed: "由 PMTEST_PORTS 指定".
QString PortEntryDescription(const serial::PortEntry& entry, Wording wording);

// Which device a port names: "/dev/ttyUSB0 · FT232R USB UART · 序列号 A10K3XYZ", "… · 已拔出"
// for an adapter unplugged since, or "无设备".
QString DescribePort(const std::optional<serial::PortEntry>& entry, Wording wording);

}  // namespace words
