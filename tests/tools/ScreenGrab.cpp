// Saves what the X display shows to a PNG file, or a rectangle of it in
// screen pixels: kolt_grab FILE [X Y WIDTH HEIGHT]

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: kolt_grab FILE [X Y WIDTH HEIGHT]\n");
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "kolt_grab: no screen\n");
        return 1;
    }
    const auto at = [&](int i) { return std::atoi(argv[i]); };
    const QPixmap shot =
        argc == 6 ? screen->grabWindow(0, at(2), at(3), at(4), at(5)) : screen->grabWindow(0);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "kolt_grab: cannot save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
