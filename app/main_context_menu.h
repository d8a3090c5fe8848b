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
    std::function<void()> openRig;        // "多路测试…", also Ctrl+T
    std::function<void()> evaluate;       // "评估…"
    ResultsDatabase* database = nullptr;  // "结果数据库…"
};

// The main window's menu: "监视窗口…", "开始记录…" / "停止记录", then "查找传感器…" and
// "断线后自动重连" where given, "多路测试…", and "评估…" where given.
QMenu* BuildMainContextMenu(MonitorHost& host, QWidget* parent,
                            const MainMenuEntries& entries = {});
// "结果数据库…": asks for the URL the window's exchanges go to, without holding polling.
void AskForDatabase(ResultsDatabase& database, QWidget* parent);
// Right-click on the window's background or frames opens the menu (controls with a menu of
// their own keep it), and so do Shift+F10 and the menu key anywhere in the window; Ctrl+M
// opens the monitor, and the other entries' keys work with the menu closed.
void InstallMainContextMenu(QWidget& window, MonitorHost& host, MainMenuEntries entries = {});

}  // namespace app
