#include <QApplication>

#include "app/app_icon.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/monitor/monitor_host.h"
#include "app/results_database.h"
#include "serial/event_loop_choice.h"

int main(int argc, char* argv[]) {
    int exitCode = 0;
    if (app::AsksForTextOnly(argc, argv)) {  // no display needed
        QCoreApplication core(argc, argv);
        app::ParseStartOptions(QCoreApplication::arguments(), exitCode);
        return exitCode;
    }
    serial::PreferQtsOwnEventLoop();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pmtest"));
    QApplication::setApplicationVersion(QStringLiteral(PMTEST_VERSION));
    QApplication::setWindowIcon(app::AppIcon());
    const std::optional<app::StartOptions> options =
        app::ParseStartOptions(QApplication::arguments(), exitCode);
    if (!options)
        return exitCode;
    app::MainWindow window(nullptr, nullptr, app::MainWindow::PortStartUp::AfterFirstFrame);
    window.show();
    if (options->database)
        window.resultsDatabase().setUrl(*options->database, false);
    else if (const QString remembered = app::ResultsDatabase::rememberedUrl();
             !remembered.isEmpty())
        window.resultsDatabase().setUrl(remembered, false);
    if (!options->record.isEmpty())
        window.startRecording(options->record);
    if (options->monitor)
        window.monitor().openMonitor();
    return QApplication::exec();
}
