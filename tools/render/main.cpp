// kelvane-render: the viewer's logic without a display. It loads a skin as Open would, prints
// every message and question, and can write the composed view to a PNG file.
#include "app/handout_report.h"
#include "app/kelvane_form.h"
#include "app/pixel_info.h"
#include "app/settings_location.h"
#include "app/view_picture.h"
#include "base/headless_host.h"
#include "base/paths.h"
#include "compose/text_layer.h"
#include "layout/model.h"
#include "report/report_format.h"
#include "zoom/zoom_form.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: kelvane-render [--program-dir DIR] [--skin DIR] [--set usual|fried|1..9]\n"
    "                      [--optional|--no-optional] [--check|--no-check] [--answer yes|no]\n"
    "                      [--background FILE] [--language NAME] [--out FILE.png]\n"
    "                      [--report [--format text|json] [--near N]] [--probe X,Y]...\n";

struct Options {
    std::optional<std::string> programDir, skin, background, language, out;
    std::optional<int> set; // a layout set's index
    std::optional<bool> optional, check;
    bool answer = true;
    // The hand-out report instead of the messages and questions.
    bool report = false;
    bool json = false;
    int nearDistance = kDefaultNearDistance;
    // View points to describe, in the order given.
    std::vector<std::pair<int, int>> probes;
};

int Usage(const std::string& problem) {
    std::cerr << "kelvane-render: " << problem << "\n" << kUsage;
    return 2;
}

// Prints a text as the lines of one entry, each indented by two blanks.
void PrintIndented(const QString& text) {
    for (const QString& line : text.split('\n')) {
        std::cout << "  " << line.toStdString() << "\n";
    }
}

void PrintEvent(const HeadlessHost::Event& e) {
    using Kind = HeadlessHost::Event::Kind;
    switch (e.kind) {
    case Kind::Message:
    case Kind::Error:
        std::cout << "message:\n";
        PrintIndented(e.text);
        break;
    case Kind::Question:
        std::cout << "question:\n";
        PrintIndented(e.text);
        std::cout << "answer: " << (e.answer ? "yes" : "no") << "\n";
        break;
    case Kind::Input:
        break;
    }
    std::cout.flush();
}

// The layout set a --set value stands for.
std::optional<int> SetIndex(const std::string& value) {
    if (value == "usual") {
        return kPresetUsual;
    }
    if (value == "fried") {
        return kPresetFried;
    }
    if (value.size() == 1 && value[0] >= '1' && value[0] <= '9') {
        return value[0] - '1';
    }
    return std::nullopt;
}

std::optional<std::string> TakeValue(int& i, int argc, char** argv) {
    if (i + 1 >= argc) {
        return std::nullopt;
    }
    return std::string(argv[++i]);
}

// "X,Y" of two whole numbers.
std::optional<std::pair<int, int>> ParsePoint(const std::string& text) {
    const QStringList parts = QString::fromStdString(text).split(',');
    bool okX = false;
    bool okY = false;
    if (parts.size() != 2) {
        return std::nullopt;
    }
    const int x = parts[0].trimmed().toInt(&okX);
    const int y = parts[1].trimmed().toInt(&okY);
    if (!okX || !okY) {
        return std::nullopt;
    }
    return std::pair(x, y);
}

// One block per point: "probe: X,Y", then the fields that apply, indented.
void PrintProbe(const TKelvaneForm& form, StoredColours& stored, int x, int y) {
    std::cout << "probe: " << x << "," << y << "\n";
    for (const PixelField& field : DescribePixel(form.V, form.LastLoad(), stored, x, y)) {
        std::cout << "  " << field.Name << ": " << field.Value.toStdString() << "\n";
    }
}

// Reads the command line into `opt`; returns the exit code when the tool has nothing to run.
std::optional<int> ParseOptions(int argc, char** argv, Options& opt) {
    std::optional<std::string> setValue;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::optional<std::string>* valued = nullptr;
        if (arg == "--program-dir") {
            valued = &opt.programDir;
        } else if (arg == "--skin") {
            valued = &opt.skin;
        } else if (arg == "--set") {
            valued = &setValue;
        } else if (arg == "--background") {
            valued = &opt.background;
        } else if (arg == "--language") {
            valued = &opt.language;
        } else if (arg == "--out") {
            valued = &opt.out;
        } else if (arg == "--optional" || arg == "--no-optional") {
            opt.optional = arg == "--optional";
            continue;
        } else if (arg == "--check" || arg == "--no-check") {
            opt.check = arg == "--check";
            continue;
        } else if (arg == "--answer") {
            const auto v = TakeValue(i, argc, argv);
            if (!v || (*v != "yes" && *v != "no")) {
                return Usage("--answer takes yes or no");
            }
            opt.answer = *v == "yes";
            continue;
        } else if (arg == "--probe") {
            const auto v = TakeValue(i, argc, argv);
            const std::optional<std::pair<int, int>> point = v ? ParsePoint(*v) : std::nullopt;
            if (!point) {
                return Usage("--probe takes a view point X,Y");
            }
            opt.probes.push_back(*point);
            continue;
        } else if (arg == "--report") {
            opt.report = true;
            continue;
        } else if (arg == "--format") {
            const auto v = TakeValue(i, argc, argv);
            if (!v || (*v != "text" && *v != "json")) {
                return Usage("--format takes text or json");
            }
            opt.json = *v == "json";
            continue;
        } else if (arg == "--near") {
            const auto v = TakeValue(i, argc, argv);
            if (!v || v->empty() || v->size() > 3 ||
                v->find_first_not_of("0123456789") != std::string::npos || std::stoi(*v) > 255) {
                return Usage("--near takes a distance from 0 to 255");
            }
            opt.nearDistance = std::stoi(*v);
            continue;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else {
            return Usage("unknown argument " + arg);
        }
        *valued = TakeValue(i, argc, argv);
        if (!*valued) {
            return Usage(arg + " needs a value");
        }
    }
    if (setValue && !(opt.set = SetIndex(*setValue))) {
        return Usage("--set takes usual, fried or a number from 1 to 9");
    }
    if (opt.report && !opt.skin) {
        return Usage("--report needs --skin");
    }
    if (opt.report && !opt.probes.empty()) {
        // The report's output is for machines too; a probe block would break its form.
        return Usage("--probe does not go with --report");
    }
    return std::nullopt;
}

void PrintReport(const Options& opt, const std::filesystem::path& programDir,
                 const std::vector<Finding>& findings) {
    std::cout << (opt.json ? ReportJson(*opt.skin, programDir.string(), findings, opt.nearDistance)
                           : ReportText(findings));
    std::cout.flush();
}

// The background picture and the PNG of the view, once the skin is loaded.
int AfterLoad(TKelvaneForm& form, HeadlessHost& host, const Options& opt) {
    if (opt.background) {
        const size_t before = host.events.size();
        host.pictures.push_back(*opt.background);
        form.Item("H1").Click();
        if (host.events.size() != before || !form.V.Loaded) {
            return 1;
        }
    }
    StoredColours stored;
    stored.Reset(&form.LastLoad(), &form.V.Layout.FileList);
    for (const auto& [x, y] : opt.probes) {
        PrintProbe(form, stored, x, y);
    }
    if (opt.out) {
        if (const std::optional<QString> why = WriteViewPicture(form.V.View, *opt.out)) {
            host.ShowError(QString::fromStdString("cannot write " + *opt.out + ": ") + *why);
            return 1;
        }
    }
    return form.V.Loaded ? 0 : 1;
}

// The hand-out report of the loaded skin; what goes wrong after the load is no finding and
// goes to standard error.
int ReportSkin(TKelvaneForm& form, HeadlessHost& host, const Options& opt) {
    const std::vector<Finding> findings = HandOutReport(form, opt.nearDistance);
    PrintReport(opt, form.ProgramDir(), findings);
    if (!form.V.Loaded) {
        return 1;
    }
    host.onEvent = [](const HeadlessHost::Event& e) {
        std::cerr << "kelvane-render: " << e.text.toStdString() << "\n";
    };
    return AfterLoad(form, host, opt) != 0 || !findings.empty() ? 1 : 0;
}

// Opens the skin as the Open command would, then lays the background and writes the view.
int RenderSkin(TKelvaneForm& form, HeadlessHost& host, const Options& opt) {
    // The viewer reloads whatever it has for a dropped item that is not a folder; a script
    // that names a wrong folder wants to hear so instead.
    std::error_code ec;
    if (!std::filesystem::is_directory(*opt.skin, ec)) {
        return Usage("--skin " + *opt.skin + " is not a folder");
    }
    std::string skin = *opt.skin;
    while (skin.size() > 1 && skin.back() == '/') {
        skin.pop_back();
    }
    host.folders.push_back(skin);
    form.Item("Open1").Click();
    if (opt.report) {
        return ReportSkin(form, host, opt);
    }
    if (const std::optional<LoadStop>& stop = form.LastLoad().stop;
        stop && stop->kind == LoadStop::Kind::Line && !stop->reason.isEmpty()) {
        std::cout << "reason:\n";
        PrintIndented(stop->reason);
    }
    std::cout << "caption: " << form.Caption.toStdString() << "\n";
    if (!form.V.Loaded) {
        return 1;
    }
    return AfterLoad(form, host, opt);
}

int Run(const Options& opt) {
    const std::filesystem::path programDir =
        opt.programDir ? std::filesystem::path(*opt.programDir) : ExecutableDir();
    HeadlessHost host;
    host.defaultAnswer = opt.answer;
    // The report says what the load's messages say, as findings.
    host.onEvent = opt.report ? nullptr : PrintEvent;

    std::unique_ptr<TKelvaneForm> form;
    try {
        form =
            std::make_unique<TKelvaneForm>(host, programDir, FindSettingsFile(programDir, false));
    } catch (const std::exception& e) {
        if (opt.report) {
            Finding stop;
            stop.message = QString::fromStdString(e.what());
            PrintReport(opt, programDir, {stop});
            return 1;
        }
        host.ShowError(QString::fromStdString(e.what()));
        return 1;
    }
    TZoomForm zoom(host, form->SettingsFile(), form->V.View);
    form->ZoomForm = &zoom;

    if (opt.language && !form->ChooseLanguage(EncodeSjis(QString::fromStdString(*opt.language)))) {
        return Usage("language.txt of " + programDir.string() + " has no language " +
                     *opt.language);
    }
    if (opt.set) {
        form->CheckLayoutSet(*opt.set);
    }
    if (opt.optional) {
        form->SetOptionalShown(*opt.optional);
    }
    if (opt.check) {
        form->SetFileCheck(*opt.check);
    }
    if (opt.report) {
        // The report asks nothing: it tells every problem at once.
        form->SetFileCheck(false);
    }
    if (!opt.skin) {
        std::cout << "caption: " << form->Caption.toStdString() << "\n";
        return 0;
    }
    return RenderSkin(*form, host, opt);
}

} // namespace

int main(int argc, char** argv) {
    Options opt;
    if (const std::optional<int> exitCode = ParseOptions(argc, argv, opt)) {
        return *exitCode;
    }
    // Writing the view into a FIFO would wait for a reader forever, and into a device or over a
    // folder is never meant: only a regular file, or none yet, is written.
    if (opt.out && IsNoRegularFile(*opt.out)) {
        std::cerr << "kelvane-render: --out " << *opt.out << " is not a regular file\n";
        return 1;
    }
    // Texts are drawn with QtGui's fonts, which need an application but no display. It is made
    // only when a text is first drawn: start-up and a load without texts do without it.
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    std::unique_ptr<QGuiApplication> app;
    const std::function<void()> makeApplication = [&] {
        if (!app) {
            app = std::make_unique<QGuiApplication>(argc, argv);
        }
    };
    SetTextSupport(makeApplication);
    return Run(opt);
}
