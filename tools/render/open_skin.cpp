/*
 * Turns a std::exception thrown while a skin or its background loads into an error shown by the
 * host; nothing is returned, so a caller learns the outcome from the session or the host.
 */
#include "open_skin.h"

#include "io/jpeg_reader.h"

#include <exception>

void OpenSkin(SkinSession& session, Host& host, const SkinPlace& place) {
    session.SetPlace(place);
    try {
        session.Load();
    } catch (const std::exception& e) {
        host.ShowError(QString::fromStdString(e.what()));
    }
}

void LayBackground(SkinSession& session, Host& host, const std::string& file) {
    try {
        session.LayBackground(ReadJpeg(file));
    } catch (const std::exception& e) {
        host.ShowError(QString::fromStdString(e.what()));
    }
}

QString StopText(const LoadRecord& record) {
    QString why;
    if (const std::optional<LoadStop>& stop = record.stop) {
        // Message "A\nB" with reason "C" becomes "A / B (C)".
        why = QString(stop->message).replace('\n', " / ");
        if (!stop->reason.isEmpty()) {
            why += " (" + stop->reason + ")";
        }
    }
    return why;
}
