#include <QApplication>

#include "app/app_icon.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/monitor/monitor_host.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pmtest"));
    QApplication::setApplicationVersion(QStringLiteral(PMTEST_VERSION));
    QApplication::setWindowIcon(app::AppIcon());
    int exitCode = 0;
    const std::optional<app::StartOptions> options =
        app::ParseStartOptions(QApplication::arguments(), exitCode);
    if (!options)
        return exitCode;
    app::MainWindow window;
    window.show();
    if (options->monitor)
        window.monitor().openMonitor();
    return QApplication::exec();
}
