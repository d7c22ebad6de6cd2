#include "shell/author_tools.h"

#include "app/kelvane_form.h"
#include "authoring/usage_lookup.h"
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
    main_.onPointerLeft = [this] { PointerLeft(); };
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
    Handle([] { return LiveReload::Outcome::Idle; });
}

void AuthorTools::ResetStored() {
    const SkinSession& session = form_.Session();
    stored_.Reset(&session.ShownLoad(), &session.Shown().Layout.FileList);
}

bool AuthorTools::Settled() const {
    return !handling_ && form_.LoadCount() == handledLoad_;
}

void AuthorTools::Handle(const std::function<LiveReload::Outcome()>& step) {
    handling_ = true;
    LiveReload::Outcome outcome;
    try {
        outcome = step();
    } catch (...) {
        handling_ = false;
        throw;
    }
    handling_ = false;
    handledLoad_ = form_.LoadCount();
    armedOption_ = form_.LiveReloadOn();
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
        // watched and told once its attempt has ended; after any other, what live reload said
        // of the load before no longer holds, nor does the pixel the panel described last.
        ResetStored();
        zoom_.Panel()->ForgetDescribed();
        if (!handling_) {
            Handle([this] {
                reload_.Forget();
                return LiveReload::Outcome::Idle;
            });
        }
        break;
    case Aspect::MainMenu:
        if (!Settled()) {
            // A step's own menus, or a load's before its announcement: what follows sees to it.
            break;
        }
        if (form_.LiveReloadOn() != armedOption_) {
            // Switched on again, live reload catches up with what changed while it was off.
            Handle([this] {
                return form_.LiveReloadOn() ? reload_.CatchUp() : LiveReload::Outcome::Idle;
            });
        } else {
            ShowStatus();
        }
        break;
    case Aspect::StatusLine:
    case Aspect::ToolTexts:
        if (Settled()) {
            ShowStatus();
        }
        break;
    case Aspect::ShownVersion:
        // The other version may be on the view now, with files of its own.
        ResetStored();
        compareOverlay_->Show(form_.Comparison().Outlines(), {}, {});
        if (Settled()) {
            ShowStatus();
        }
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
    const ToolLanguage language = ToolLanguageFor(form_.LanguageName());
    const bool comparing = form_.Comparison().Active();
    main_.ReserveStatusLines(reloadOn, comparing, pixelOn);
    zoom_.ShowPixelPanel(pixelOn);
    main_.ReloadStatus()->SetLine(reloadOn ? LiveReloadStatus(reload_, language) : QString());
    main_.CompareStatus()->SetLine(ComparisonStatus(form_.Comparison(), language));
    std::vector<PixelField> fields;
    QString also;
    const SkinSession& session = form_.Session();
    if (pixelOn && session.Shown().Loaded && x_ >= 0) {
        fields = DescribePixel(session.Shown(), session.ShownLoad(), stored_, x_, y_);
        also = AlsoUsedByLine(session.Shown(),
                              OthersReadingViewPixel(session.Shown(), session.ShownLoad(), x_, y_),
                              language);
    }
    auto withAlso = [&also](const QString& line) {
        return also.isEmpty() ? line : line + " · " + also;
    };
    // The short form with the longest names that fit the window.
    QString brief;
    for (const int nameLimit : {64, 32, 16, 8}) {
        brief = withAlso(PixelInfoShort(fields, language, nameLimit));
        if (main_.PixelStatus()->Fits(brief)) {
            break;
        }
    }
    main_.PixelStatus()->SetLine(brief, withAlso(PixelInfoLine(fields)));
    if (pixelOn) {
        zoom_.ShowPixel(fields, language, x_, y_, also);
    }
}
