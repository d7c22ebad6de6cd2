// The main() of the benchmarks that need the Qt shell: one QApplication on the offscreen
// platform for the whole run.
#include <QApplication>
#include <QDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The offscreen platform warns on every window it shows that it ignores size hints; only
// critical messages are worth showing beside the figures.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(QuietMessages);
    // A screen that holds the main window at every view size: the window offers only the sizes
    // at which it fits its screen, and the platform's own is too small for 2x. The platform
    // reads the file once, as the application starts.
    const std::filesystem::path screens =
        std::filesystem::path(QDir::tempPath().toStdString()) /
        ("kelvane-bench-screen-" + std::to_string(QCoreApplication::applicationPid()) + ".json");
    std::ofstream(screens) << R"({"screens": [{"name": "Large", "width": 3840, "height": 2880}]})";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + screens.c_str());
    QApplication app(argc, argv);
    std::filesystem::remove(screens);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
