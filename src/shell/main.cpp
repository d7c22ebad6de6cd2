// The viewer: the core's two forms shown in Qt windows.
#include "app/kelvane_form.h"
#include "base/paths.h"
#include "session/settings_location.h"
#include "shell/command_line.h"
#include "shell/qt_host.h"
#include "shell/viewer_windows.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Mirelda");
    // Desktops match the program's windows with its installed kelvane.desktop by this name.
    QApplication::setDesktopFileName("kelvane");
    // The forms are designed for a 12-pixel Japanese gothic face.
    if (QFontDatabase::families().contains("IPAPGothic")) {
        QFont font("IPAPGothic");
        font.setPixelSize(12);
        QApplication::setFont(font);
    }
    const std::filesystem::path programDir = ExecutableDir();
    QApplication::setWindowIcon(
        QIcon(QString::fromStdString((programDir / "kelvane.png").string())));

    QtHost host;
    std::unique_ptr<TKelvaneForm> form;
    try {
        form = std::make_unique<TKelvaneForm>(host, programDir, FindSettingsFile(programDir, true));
    } catch (const StartupError& e) {
        QMessageBox::critical(nullptr, QApplication::applicationName(), StartupErrorText(e));
        return 0;
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QApplication::applicationName(),
                              QString::fromStdString(e.what()));
        return 0;
    }
    const ViewerWindows windows(*form, host,
                                QString::fromStdString((programDir / "startup.png").string()));

    // Once the window is shown. QApplication has taken its own options out of argc and argv.
    QTimer::singleShot(0, windows.window.get(), [&form, &host, argc, argv] {
        OpenCommandLineFolder(*form, host, argc, argv);
    });
    return QApplication::exec();
}
