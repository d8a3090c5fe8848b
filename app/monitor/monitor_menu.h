#pragma once

namespace app {

class MonitorWindow;

// The monitor's menu, by right-click on its background, Shift+F10 or the menu key:
// "开始记录…" / "停止记录", "跟随最新" and "保存图片…", whose keys work with it closed too.
void InstallMonitorMenu(MonitorWindow& monitor);

}  // namespace app
