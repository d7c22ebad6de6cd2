// The baseline of the whole-process start-up: an empty QGuiApplication, made and ended.
#include <QGuiApplication>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    return 0;
}
