/*
 * Gives the monitor window a context menu and matching shortcuts from one list of entries. The
 * list is built anew at each menu request, so its texts and enabled states fit that moment, and
 * once more at installation to create the shortcuts.
 */
#include "app/monitor/monitor_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QShortcut>
#include <functional>
#include <vector>

#include "app/keyboard_use.h"
#include "app/menu_keys.h"
#include "app/monitor/monitor_window.h"
#include "app/monitor/trend_view.h"

namespace app {
namespace {

class MonitorMenu {
    Q_DECLARE_TR_FUNCTIONS(MonitorMenu)

  public:
    struct Entry {
        const char* objectName;
        QString text;
        QKeySequence keys;
        std::function<void()> run;
        bool enabled = true;
    };

    // The lambdas hold the window by reference and outlive this list: the actions and shortcuts
    // that keep copies of them are themselves owned by that window.
    static std::vector<Entry> entries(MonitorWindow& monitor) {
        return {
            {"actionRecord", monitor.recording() ? tr("停止记录") : tr("开始记录…"), RecordKeys(),
             [&monitor] { monitor.toggleRecording(); }},
            {"actionFollow", tr("跟随最新"), FollowLatestKeys(),
             [&monitor] { monitor.trend().follow(); }, !monitor.trend().following()},
            {"actionSavePicture", tr("保存图片…"), SavePictureKeys(),
             [&monitor] { monitor.trend().savePngAsked(); }},
        };
    }
};

}  // namespace

void InstallMonitorMenu(MonitorWindow& monitor) {
    monitor.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&monitor, &QWidget::customContextMenuRequested, &monitor,
                     [&monitor](const QPoint& pos) {
                         // popup() returns while the menu is still open, so the menu lives on the
                         // heap and deletes itself on closing; otherwise each request would leave
                         // one more child in the window.
                         auto* menu = new QMenu(&monitor);
                         menu->setObjectName(QStringLiteral("monitorContextMenu"));
                         menu->setAttribute(Qt::WA_DeleteOnClose);
                         for (const MonitorMenu::Entry& entry : MonitorMenu::entries(monitor)) {
                             QAction* action = menu->addAction(entry.text, entry.run);
                             action->setObjectName(QString::fromLatin1(entry.objectName));
                             action->setShortcut(entry.keys);
                             action->setEnabled(entry.enabled);
                         }
                         menu->popup(monitor.mapToGlobal(pos));
                     });
    // A shortcut takes just the keys and the function, so it needs no update when recording starts
    // or stops.
    for (const MonitorMenu::Entry& entry : MonitorMenu::entries(monitor))
        QObject::connect(new QShortcut(entry.keys, &monitor), &QShortcut::activated, &monitor,
                         entry.run);
    OpenContextMenuByKeys(monitor);
}

}  // namespace app
