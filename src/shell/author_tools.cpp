#include "shell/author_tools.h"

#include "app/kelvane_form.h"
#include "present/tool_lines.h"
#include "shell/main_window.h"
#include "shell/pixel_panel.h"
#include "shell/zoom_window.h"

AuthorTools::AuthorTools(TKelvaneForm& form, Host& host, MainWindow& main, ZoomWindow& zoom,
                         ReloadTiming timing)
    : form_(form), main_(main), zoom_(zoom), reload_(form.Session(), host),
      watcher_(
          [this](const std::vector<std::filesystem::path>& changed) {
              Handle([&] { return reload_.FilesChanged(changed); });
          },
          timing.settleMs),
      armedOption_(form.LiveReloadOn()) {
    patience_.setSingleShot(true);
    patience_.setInterval(timing.patienceMs);
    QObject::connect(&patience_, &QTimer::timeout, &patience_,
                     [this] { Handle([this] { return reload_.WaitEnded(); }); });
    main_.onPointer = [this](int x, int y) { PointerAt(x, y); };
    zoom_.Panel()->locate = [this](const std::vector<PixelField>& fields) {
        const SkinSession& session = form_.Session();
        const FileLists& lists = session.Shown().Layout.FileList;
        FileTarget target;
        target.file =
            LocateFile(session.ShownLoad(), lists,
                       FileIndexOfLabel(session.ShownLoad(), lists, FieldValue(fields, "file")));
        target.settingTxt = session.ProgramDir() / "setting.txt";
        target.line = FieldValue(fields, "line").toInt();
        return target;
    };
    compareOverlay_ = new ReportOverlay(main_.View(), Qt::cyan);
    ResetStored();
    Rearm();
    ShowStatus();
}

void AuthorTools::ResetStored() {
    const SkinSession& session = form_.Session();
    stored_.Reset(&session.ShownLoad(), &session.Shown().Layout.FileList);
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
    if (switchedOn) {
        // Handle watches what the catching up leaves to watch.
        Handle([this] { return reload_.CatchUp(); });
        return;
    }
    watcher_.Watch(reload_.WatchedPaths());
}

void AuthorTools::Handle(const std::function<LiveReload::Outcome()>& attempt) {
    handling_ = true;
    LiveReload::Outcome outcome;
    try {
        outcome = attempt();
    } catch (...) {
        handling_ = false;
        throw;
    }
    handling_ = false;
    armedActive_ = reload_.Active();
    armedLoad_ = form_.LoadCount();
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
        // Every committed load: new files to read colours of. A live reload's own load is
        // watched and told once its attempt has ended (Handle); after any other, what live
        // reload said of the load before no longer holds.
        ResetStored();
        if (handling_) {
            break;
        }
        reload_.Forget();
        patience_.stop();
        Rearm();
        ShowStatus();
        break;
    case Aspect::MainMenu:
        // The option itself may have changed.
        if (!handling_) {
            Rearm();
            ShowStatus();
        }
        break;
    case Aspect::StatusLine:
        if (!handling_) {
            ShowStatus();
        }
        break;
    case Aspect::ToolTexts:
        ShowStatus();
        break;
    case Aspect::ShownVersion:
        // The other version may be on the view now, with files of its own.
        ResetStored();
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

void AuthorTools::ShowStatus() {
    const bool reloadOn = form_.LiveReloadOn();
    const bool pixelOn = form_.PixelInfoOn();
    const ToolLanguage language = ToolLanguageFor(form_.LanguageName);
    const bool comparing = form_.Comparison().Active();
    main_.ReserveStatusLines(reloadOn, comparing, pixelOn);
    zoom_.ShowPixelPanel(pixelOn);
    main_.ReloadStatus()->SetLine(reloadOn ? LiveReloadStatus(reload_, language) : QString());
    main_.CompareStatus()->SetLine(ComparisonStatus(form_.Comparison(), language));
    std::vector<PixelField> fields;
    const SkinSession& session = form_.Session();
    if (pixelOn && session.Shown().Loaded && x_ >= 0) {
        fields = DescribePixel(session.Shown(), session.ShownLoad(), stored_, x_, y_);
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
