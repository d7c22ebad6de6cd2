#include "shell_fixture.h"

#include "io/text_file.h"

#include <QDir>
#include <QMouseEvent>
#include <QScreen>
#include <fstream>

namespace {

// The offscreen platform's screens, side by side: the first, where windows open, holds the
// fixture's window at every view size; the other two hold it only up to 2x and 1x.
constexpr const char* kScreens = R"({"screens": [
    {"name": "Large", "x": 0, "y": 0, "width": 3840, "height": 2880},
    {"name": "Medium", "x": 3840, "y": 0, "width": 2000, "height": 1300},
    {"name": "Small", "x": 5840, "y": 0, "width": 1280, "height": 800}
]})";

} // namespace

QApplication& App() {
    static int argc = 1;
    static char name[] = "test_shell";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // The platform reads its screens once, when the application starts.
        const std::filesystem::path screens =
            std::filesystem::path(QDir::tempPath().toStdString()) /
            ("kelvane-test-screens-" + std::to_string(QCoreApplication::applicationPid()) +
             ".json");
        std::ofstream(screens) << kScreens;
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + screens.c_str());
        // Never destroyed: among the exit handlers it would delete its input devices after
        // QtGui's own statics are gone, and the test binary would crash on its way out.
        auto* made = new QApplication(argc, argv);
        // The programs the tests run have the platform's own screen.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        std::filesystem::remove(screens);
        return made;
    }();
    return *app;
}

QScreen* ScreenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name) {
            return screen;
        }
    }
    return nullptr;
}

namespace {

// The form of the fixture's program, once its language.txt is written.
std::unique_ptr<TKelvaneForm> ProgramForm(ProgramFixture& files, QtHost& host,
                                          const std::string& language) {
    App();
    if (!language.empty()) {
        files.dir.Write("program/language.txt", language);
    }
    return std::make_unique<TKelvaneForm>(host, files.Program(), files.Program() / "kelvane.ini");
}

} // namespace

Shell::Shell(const std::string& language, ReloadTiming timing)
    : form(ProgramForm(files, host, language)), windows(*form, host, QString(), timing) {}

QAction* Shell::Action(const QString& text) {
    for (QAction* a : window->findChildren<QAction*>()) {
        if (a->text() == text) {
            return a;
        }
    }
    return nullptr;
}

QAction* Shell::ActionOf(const std::string& name) {
    return Action(DecodeSjis(form->Item(name).Caption));
}

ImageWidget* Shell::View() {
    return window->findChild<ImageWidget*>();
}

void Shell::PointTo(int x, int y) {
    // Sent to the view itself: a move of the system's pointer to where it already is would
    // bring no event.
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, x, y);
}

void Shell::Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, int x, int y) {
    const QPointF local = QPointF(x, y) * View()->Scale() / View()->devicePixelRatioF();
    QMouseEvent event(type, local, View()->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(View(), &event);
}

uint32_t Shell::Shown(int x, int y) const {
    return PixelAt(form->Session().View(), x, y);
}

std::string ShippedLanguages() {
    return ReadFileBytes(std::filesystem::path(KELVANE_SOURCE_DIR) / "data/program/language.txt",
                         1 << 20);
}
