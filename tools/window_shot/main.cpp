// Saves a picture of the real window, drawn offscreen, for the README and for review.
#include <QApplication>
#include <QPixmap>
#include <cstdio>

#include "app/main_window.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_shot FILE.png\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    app::MainWindow window;
    window.show();
    QApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "window_shot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
