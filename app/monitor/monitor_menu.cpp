#include "app/monitor/monitor_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QShortcut>

#include "app/keyboard_use.h"
#include "app/menu_keys.h"
#include "app/monitor/monitor_window.h"
#include "app/monitor/trend_view.h"
#include "record/recorder.h"

namespace app {
namespace {

class MonitorMenu {
    Q_DECLARE_TR_FUNCTIONS(MonitorMenu)

  public:
    struct Entry {
        const char* objectName;
        QKeySequence keys;
        std::function<void()> run;
    };

    static std::vector<Entry> entries(MonitorWindow& monitor) {
        return {
            {"actionRecord", RecordKeys(), [&monitor] { monitor.toggleRecording(); }},
            {"actionFollow", FollowLatestKeys(), [&monitor] { monitor.trend().follow(); }},
            {"actionSavePicture", SavePictureKeys(),
             [&monitor] { monitor.trend().savePngAsked(); }},
        };
    }

    static QString text(const Entry& entry, const MonitorWindow& monitor) {
        const QString name = QString::fromLatin1(entry.objectName);
        if (name == QLatin1String("actionRecord"))
            return monitor.recording() ? tr("停止记录") : tr("开始记录…");
        if (name == QLatin1String("actionFollow"))
            return tr("跟随最新");
        return tr("保存图片…");
    }
};

}  // namespace

void InstallMonitorMenu(MonitorWindow& monitor) {
    monitor.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        &monitor, &QWidget::customContextMenuRequested, &monitor, [&monitor](const QPoint& pos) {
            auto* menu = new QMenu(&monitor);
            menu->setObjectName(QStringLiteral("monitorContextMenu"));
            menu->setAttribute(Qt::WA_DeleteOnClose);
            for (const MonitorMenu::Entry& entry : MonitorMenu::entries(monitor)) {
                QAction* action = menu->addAction(MonitorMenu::text(entry, monitor), entry.run);
                action->setObjectName(QString::fromLatin1(entry.objectName));
                action->setShortcut(entry.keys);
            }
            menu->popup(monitor.mapToGlobal(pos));
        });
    for (const MonitorMenu::Entry& entry : MonitorMenu::entries(monitor))
        QObject::connect(new QShortcut(entry.keys, &monitor), &QShortcut::activated, &monitor,
                         entry.run);
    OpenContextMenuByKeys(monitor);
}

}  // namespace app
