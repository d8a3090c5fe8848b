#pragma once

#include <functional>

class QMenu;
class QWidget;

namespace app {

class AutoReconnect;
class MonitorHost;
class ResultsDatabase;

// The window's own entries of the menu, beside the monitor's.
struct MainMenuEntries {
    std::function<void()> findSensors;    // "查找传感器…"
    AutoReconnect* reconnect = nullptr;   // "断线后自动重连"
    ResultsDatabase* database = nullptr;  // "结果数据库…"
};

// The main window's menu: "监视窗口…", "开始记录…" / "停止记录", then "查找传感器…" and
// "断线后自动重连" where given.
QMenu* BuildMainContextMenu(MonitorHost& host, QWidget* parent,
                            const MainMenuEntries& entries = {});
// "结果数据库…": asks for the URL the window's exchanges go to, without holding polling.
void AskForDatabase(ResultsDatabase& database, QWidget* parent);
// Right-click on the window's background or frames opens the menu (controls with a menu of
// their own keep it); Ctrl+M opens the monitor.
void InstallMainContextMenu(QWidget& window, MonitorHost& host, MainMenuEntries entries = {});

}  // namespace app
