// The main() of the benchmarks that need the Qt shell: one QApplication on the offscreen
// platform for the whole run.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
