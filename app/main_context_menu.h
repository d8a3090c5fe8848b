#pragma once

class QMenu;
class QWidget;

namespace app {

class MonitorHost;

// The main window's menu: "监视窗口…", "开始记录…" / "停止记录" (and later actions here).
QMenu* BuildMainContextMenu(MonitorHost& host, QWidget* parent);
// Right-click on the window's background or frames opens the menu (controls with a menu of
// their own keep it); Ctrl+M opens the monitor.
void InstallMainContextMenu(QWidget& window, MonitorHost& host);

}  // namespace app
