/*
 * Queues the path on the host before clicking, so it is already there when the click runs.
 */
#include "open_skin.h"

void OpenSkin(TKelvaneForm& form, HeadlessHost& host, const std::string& skin, bool folder) {
    if (folder) {
        host.folders.push_back(skin);
        form.Item("Open1").Click();
    } else {
        host.openFiles.push_back(skin);
        form.Item("OpenPackage").Click();
    }
}

QString StopText(const LoadRecord& record) {
    QString why;
    if (const std::optional<LoadStop>& stop = record.stop) {
        // Copied because replace edits in place and record is const; "A\nB" with reason "C" yields
        // "A / B (C)".
        why = QString(stop->message).replace('\n', " / ");
        if (!stop->reason.isEmpty()) {
            why += " (" + stop->reason + ")";
        }
    }
    return why;
}
