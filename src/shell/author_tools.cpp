#include "shell/author_tools.h"

#include "app/kelvane_form.h"
#include "app/pixel_info.h"
#include "shell/main_window.h"
#include "shell/zoom_window.h"

AuthorTools::AuthorTools(TKelvaneForm& form, Host& host, MainWindow& main, ZoomWindow& zoom)
    : form_(form), main_(main), zoom_(zoom), reload_(form, host),
      watcher_([this](const std::vector<std::filesystem::path>& changed) {
          reload_.FilesChanged(changed);
          watcher_.Watch(reload_.WatchedPaths());
          ShowStatus();
      }) {
    main_.onPointer = [this](int x, int y) { PointerAt(x, y); };
    watcher_.Watch(reload_.WatchedPaths());
}

void AuthorTools::StateChanged(Aspect aspect) {
    switch (aspect) {
    case Aspect::MainMenu:
        // A load, a new folder or the option itself changes what is watched.
        watcher_.Watch(reload_.WatchedPaths());
        ShowStatus();
        break;
    case Aspect::StatusLine:
        ShowStatus();
        break;
    default:
        break;
    }
}

void AuthorTools::PointerAt(int x, int y) {
    x_ = x;
    y_ = y;
    if (form_.Item("PixelInfo").Checked()) {
        ShowStatus();
    }
}

void AuthorTools::ShowStatus() {
    QString info;
    if (form_.Item("PixelInfo").Checked() && form_.V.Loaded && x_ >= 0) {
        info = PixelInfoLine(DescribePixel(form_, x_, y_));
    }
    QStringList lines;
    if (!reload_.Status().isEmpty()) {
        lines << reload_.Status();
    }
    if (!info.isEmpty()) {
        lines << info;
    }
    main_.SetStatus(lines.join('\n'));
    zoom_.SetStatus(info);
}
