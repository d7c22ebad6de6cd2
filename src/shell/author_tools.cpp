#include "shell/author_tools.h"

#include "app/kelvane_form.h"
#include "shell/main_window.h"
#include "shell/zoom_window.h"

AuthorTools::AuthorTools(TKelvaneForm& form, Host& host, MainWindow& main, ZoomWindow& zoom)
    : form_(form), main_(main), zoom_(zoom), reload_(form, host),
      watcher_([this](const std::vector<std::filesystem::path>& changed) {
          const uint64_t before = form_.LoadCount();
          reload_.FilesChanged(changed);
          // A committed reload has armed the watches anew; after a failed one, a file that a
          // rename replaced must be watched again.
          if (form_.LoadCount() == before) {
              watcher_.Watch(reload_.WatchedPaths());
          }
          ShowStatus();
      }) {
    main_.onPointer = [this](int x, int y) { PointerAt(x, y); };
    compareOverlay_ = new ReportOverlay(main_.View(), Qt::cyan);
    stored_.Reset(&form_.LastLoad(), &form_.V.Layout.FileList);
    Rearm();
}

void AuthorTools::Rearm() {
    const bool active = reload_.Active();
    if (active == armedActive_ && form_.LoadCount() == armedLoad_) {
        return;
    }
    armedActive_ = active;
    armedLoad_ = form_.LoadCount();
    watcher_.Watch(reload_.WatchedPaths());
}

void AuthorTools::StateChanged(Aspect aspect) {
    switch (aspect) {
    case Aspect::SkinLoaded:
        // Every committed load, a live reload's too: new files to watch and to read colours of.
        stored_.Reset(&form_.LastLoad(), &form_.V.Layout.FileList);
        Rearm();
        ShowStatus();
        break;
    case Aspect::MainMenu:
        // The option itself may have changed.
        Rearm();
        ShowStatus();
        break;
    case Aspect::StatusLine:
        ShowStatus();
        break;
    case Aspect::ShownVersion:
        // The other version may be on the view now, with files of its own.
        stored_.Reset(&form_.LastLoad(), &form_.V.Layout.FileList);
        compareOverlay_->Show(form_.Comparison().Outlines(), {});
        ShowStatus();
        break;
    default:
        break;
    }
}

void AuthorTools::PointerAt(int x, int y) {
    x_ = x;
    y_ = y;
    if (form_.PixelInfoOn()) {
        ShowStatus();
    }
}

void AuthorTools::ShowStatus() {
    QString info;
    if (form_.PixelInfoOn() && form_.V.Loaded && x_ >= 0) {
        info = PixelInfoLine(DescribePixel(form_.V, form_.LastLoad(), stored_, x_, y_));
    }
    QStringList lines;
    if (!reload_.Status().isEmpty()) {
        lines << reload_.Status();
    }
    if (const QString compared =
            ComparisonStatus(form_.Comparison(), ToolLanguageFor(form_.LanguageName));
        !compared.isEmpty()) {
        lines << compared;
    }
    if (!info.isEmpty()) {
        lines << info;
    }
    main_.SetStatus(lines.join('\n'));
    zoom_.SetStatus(info);
}
