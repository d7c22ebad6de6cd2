/*
 * Saves a view as a PNG through QSaveFile, and tells paths that exist without being regular files.
 */
#include "io/view_picture.h"

#include <QFile>
#include <QSaveFile>
#include <sys/stat.h>

bool IsNoRegularFile(const std::filesystem::path& file) {
    struct stat st {};
    // Links are followed; a path that cannot be examined, such as a missing one, gives false.
    return ::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

std::optional<QString> WriteViewPicture(const QImage& view, const std::filesystem::path& file) {
    // Setting the resolution detaches this copy, so the caller's image keeps its own.
    QImage picture = view;
    picture.setDotsPerMeterX(kViewPictureDotsPerMeter);
    picture.setDotsPerMeterY(kViewPictureDotsPerMeter);
    QSaveFile out(QFile::decodeName(QByteArray::fromStdString(file.string())));
    if (!out.open(QIODevice::WriteOnly)) {
        return out.errorString();
    }
    if (!picture.save(&out, "PNG")) {
        out.cancelWriting();
        return out.error() != QFileDevice::NoError ? out.errorString()
                                                   : QString("the picture cannot be encoded");
    }
    if (!out.commit()) {
        return out.errorString();
    }
    return std::nullopt;
}
