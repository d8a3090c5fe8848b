// Saves a picture of the real window, drawn offscreen: as start-up leaves it, or with
// --measured after one measurement of the simulated sensor (the README's picture); in
// Chinese, whatever was chosen for the window, or in the language of --lang.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <cstdio>
#include <cstring>

#include "app/language_choice.h"
#include "app/main_window.h"
#include "line_server.h"

namespace {

// Runs the event loop until the reply has been shown, or two seconds have passed.
void MeasureOnce(app::MainWindow& window) {
    window.findChild<QPushButton*>("comDoOnce")->click();
    QElapsedTimer clock;
    clock.start();
    while (window.findChild<QLineEdit*>("txtValue_3")->text() == "0" && clock.elapsed() < 2000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    bool measured = false;
    words::Language language = words::Language::Chinese;
    int i = 1;
    for (; i < argc - 1; ++i) {
        if (std::strcmp(argv[i], "--measured") == 0) {
            measured = true;
        } else if (std::strcmp(argv[i], "--lang") == 0 && i + 1 < argc - 1 &&
                   words::LanguageNamed(QString::fromLocal8Bit(argv[i + 1]))) {
            language = *words::LanguageNamed(QString::fromLocal8Bit(argv[++i]));
        } else {
            break;
        }
    }
    if (i != argc - 1) {
        std::fprintf(stderr, "usage: window_shot [--measured] [--lang zh|en] FILE.png\n");
        return 2;
    }
    const char* file = argv[argc - 1];
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    pmsim::SensorConfig sensor;
    sensor.fixed = pmsim::Measurements{123, 200, 270, 600};
    pmsim::LineServer server(sensor, pmsim::LineConfig{});
    if (measured) {
        if (!server.openPseudoTerminal()) {
            std::fprintf(stderr, "window_shot: %s\n", server.error().c_str());
            return 1;
        }
        server.start();
        qputenv("PMTEST_PORTS", QByteArray::fromStdString(server.devicePath()));
    }
    app::ChooseLanguageForRun(language);
    app::MainWindow window;
    window.show();
    if (measured)
        MeasureOnce(window);
    QApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(file))) {
        std::fprintf(stderr, "window_shot: cannot write %s\n", file);
        return 1;
    }
    return 0;
}
