/*
 * Fills a context menu with actions on a skin's file or a line of its setting.txt, and carries
 * them out. Opening and showing go through the functions held by Desktop(), so replacing those
 * redirects every launch made here; copying goes straight to the clipboard.
 */
#include "shell/file_actions.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QGuiApplication>

namespace {

QUrl UrlOf(const std::filesystem::path& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path.string()));
}

bool ShowItemOverDBus(const QUrl& file) {
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1",
                                                       "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    call << QStringList{file.toString(QUrl::FullyEncoded)} << QString();
    // A file manager that is not running is started by the bus; no answer within a few
    // seconds counts as none.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    // An error reply or a timeout gives false, which sends ShowInFolder to its fallback.
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

DesktopOpener& Desktop() {
    // Built on the first call and handed out by reference, so a function assigned to its members
    // stays in use for later calls.
    static DesktopOpener opener{[](const QUrl& url) { return QDesktopServices::openUrl(url); },
                                ShowItemOverDBus};
    return opener;
}

void OpenInEditor(const FileLocation& file) {
    Desktop().openUrl(UrlOf(file.path));
}

void ShowInFolder(const FileLocation& file) {
    // Inside a package, the package is what a file manager can show.
    if (!Desktop().showItem(UrlOf(file.path))) {
        // The fallback opens the folder without selecting the file: for /skins/a/b.png it opens
        // /skins/a.
        Desktop().openUrl(UrlOf(file.path.parent_path()));
    }
}

void CopyLocation(const std::filesystem::path& settingTxt, int32_t line) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(settingTxt.string()) + ":" +
                                          QString::number(line));
}

bool AddFileActions(QMenu& menu, const FileTarget& target, ToolLanguage language) {
    bool any = false;
    if (target.file) {
        // The handlers capture copies because they run when an action is chosen, when `target` may
        // be gone.
        const FileLocation file = *target.file;
        // A package opens in the archive manager, not an image editor.
        if (!file.inPackage) {
            QAction* open = menu.addAction(ToolTextOf(ToolText::OpenInEditor, language));
            QObject::connect(open, &QAction::triggered, [file] { OpenInEditor(file); });
        }
        QAction* show = menu.addAction(ToolTextOf(ToolText::ShowInFolder, language));
        QObject::connect(show, &QAction::triggered, [file] { ShowInFolder(file); });
        any = true;
    }
    // Independent of the file: a target with both gets both groups, one with neither leaves the
    // menu untouched and returns false.
    if (target.line > 0) {
        QAction* copy = menu.addAction(ToolTextOf(ToolText::CopyLocation, language));
        const std::filesystem::path settingTxt = target.settingTxt;
        const int32_t line = target.line;
        QObject::connect(copy, &QAction::triggered,
                         [settingTxt, line] { CopyLocation(settingTxt, line); });
        any = true;
    }
    return any;
}
