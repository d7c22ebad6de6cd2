#include "shell/author_tools.h"

#include "app/kelvane_form.h"
#include "present/tool_lines.h"
#include "shell/main_window.h"
#include "shell/zoom_window.h"

AuthorTools::AuthorTools(TKelvaneForm& form, Host& host, MainWindow& main, ZoomWindow& zoom,
                         ReloadTiming timing)
    : form_(form), main_(main), zoom_(zoom), reload_(form, host),
      watcher_(
          [this](const std::vector<std::filesystem::path>& changed) {
              Handle(reload_.FilesChanged(changed));
          },
          timing.settleMs),
      armedOption_(form.LiveReloadOn()) {
    patience_.setSingleShot(true);
    patience_.setInterval(timing.patienceMs);
    QObject::connect(&patience_, &QTimer::timeout, &patience_,
                     [this] { Handle(reload_.WaitEnded()); });
    main_.onPointer = [this](int x, int y) { PointerAt(x, y); };
    main_.onPointerLeft = [this] { PointerLeft(); };
    compareOverlay_ = new ReportOverlay(main_.View(), Qt::cyan);
    stored_.Reset(&form_.LastLoad(), &form_.V.Layout.FileList);
    Rearm();
    ShowStatus();
}

void AuthorTools::Rearm() {
    const bool option = form_.LiveReloadOn();
    const bool switchedOn = option && !armedOption_;
    armedOption_ = option;
    const bool active = reload_.Active();
    if (active == armedActive_ && form_.LoadCount() == armedLoad_) {
        return;
    }
    armedActive_ = active;
    armedLoad_ = form_.LoadCount();
    if (!active) {
        patience_.stop();
    }
    watcher_.Watch(reload_.WatchedPaths());
    if (switchedOn) {
        Handle(reload_.CatchUp());
    }
}

void AuthorTools::Handle(LiveReload::Outcome outcome) {
    if (outcome == LiveReload::Outcome::Waiting) {
        // Every change that finds a save under way gives the save the whole time again.
        patience_.start();
    } else {
        patience_.stop();
    }
    watcher_.Watch(reload_.WatchedPaths());
    ShowStatus();
}

void AuthorTools::StateChanged(Aspect aspect) {
    switch (aspect) {
    case Aspect::SkinLoaded:
        // Every committed load, a live reload's too: new files to watch and to read colours of,
        // and what live reload said of the load before no longer holds.
        reload_.Forget();
        patience_.stop();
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
    case Aspect::ToolTexts:
        ShowStatus();
        break;
    case Aspect::ShownVersion:
        // The other version may be on the view now, with files of its own.
        stored_.Reset(&form_.LastLoad(), &form_.V.Layout.FileList);
        compareOverlay_->Show(form_.Comparison().Outlines(), {}, {});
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

void AuthorTools::PointerLeft() {
    PointerAt(-1, -1);
}

void AuthorTools::ShowStatus() {
    const bool reloadOn = form_.LiveReloadOn();
    const bool pixelOn = form_.PixelInfoOn();
    const ToolLanguage language = ToolLanguageFor(form_.LanguageName);
    const bool comparing = form_.Comparison().Active();
    main_.ReserveStatusLines(reloadOn, comparing, pixelOn);
    zoom_.ShowPixelPanel(pixelOn);
    main_.ReloadStatus()->SetLine(reloadOn ? reload_.Status() : QString());
    main_.CompareStatus()->SetLine(ComparisonStatus(form_.Comparison(), language));
    std::vector<PixelField> fields;
    if (pixelOn && form_.V.Loaded && x_ >= 0) {
        fields = DescribePixel(form_.V, form_.LastLoad(), stored_, x_, y_);
    }
    // The short form with the longest names that fit the window.
    QString brief;
    for (const int nameLimit : {64, 32, 16, 8}) {
        brief = PixelInfoShort(fields, language, nameLimit);
        if (main_.PixelStatus()->Fits(brief)) {
            break;
        }
    }
    main_.PixelStatus()->SetLine(brief, PixelInfoLine(fields));
    if (pixelOn) {
        zoom_.ShowPixel(fields, language, x_, y_);
    }
}
