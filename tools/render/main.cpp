// kelvane-render: the viewer's logic without a display. It loads a skin as Open would, prints
// every message and question, and can write the composed view to a PNG file.
#include "app/handout_package.h"
#include "app/handout_report.h"
#include "app/kelvane_form.h"
#include "authoring/compare.h"
#include "authoring/compare_picture.h"
#include "authoring/contact_sheet.h"
#include "authoring/pixel_info.h"
#include "base/headless_host.h"
#include "base/paths.h"
#include "compose/text_layer.h"
#include "gallery.h"
#include "io/package.h"
#include "io/view_picture.h"
#include "layout/model.h"
#include "open_skin.h"
#include "present/compare_format.h"
#include "present/report_format.h"
#include "present/sheet_format.h"
#include "session/settings_location.h"
#include "usage_command.h"
#include "zoom/zoom_form.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: kelvane-render [--program-dir DIR] [--skin DIR|PACKAGE] [--set usual|fried|1..9]\n"
    "                      [--optional|--no-optional] [--check|--no-check] [--answer yes|no]\n"
    "                      [--background FILE] [--language NAME] [--out FILE.png]\n"
    "                      [--report [--format text|json] [--near N]] [--probe X,Y]...\n"
    "                      [--pack OUT.zip [--names sjis|utf8] [--force]]\n"
    "                      [--compare OLD [--format text|json]]\n"
    "                      [--sheet FILE.png [--sheet-map FILE.json]]\n"
    "                      [--usage FILE [--out MAP.png] [--format text|json]]\n"
    "                      [--usage-all MAPS_DIR [--format text|json]]\n"
    "       kelvane-render [--program-dir DIR] --template OUT_DIR [--force]\n"
    "       kelvane-render --gallery SKINS_DIR --out SITE_DIR [--jobs N]\n"
    "                      [--shard K/N|--index-only] [--program-dir DIR] [--set ...]\n"
    "                      [--optional|--no-optional]\n"
    "                      [--background FILE] [--language NAME] [--near N]\n";

struct Options {
    std::optional<std::string> programDir, skin, background, language, out;
    // The older version to compare --skin with.
    std::optional<std::string> compare;
    // The contact sheet and its map.
    std::optional<std::string> sheet, sheetMap;
    // The usage of one file or of all, and the starter skin's folder.
    std::optional<std::string> usage, usageAll, templateDir;
    std::optional<int> set; // a layout set's index
    std::optional<bool> optional, check;
    bool answer = true;
    // The hand-out report instead of the messages and questions.
    bool report = false;
    bool json = false;
    int nearDistance = kDefaultNearDistance;
    // View points to describe, in the order given.
    std::vector<std::pair<int, int>> probes;
    // The hand-out package to make, its names' encoding, and whether problems may be ignored.
    std::optional<std::string> pack;
    PackedNames names = PackedNames::ShiftJis;
    bool force = false;
    // The gallery of a folder of skins: its children at a time, its share, or its index alone.
    std::optional<std::string> gallery;
    std::optional<int> jobs;
    std::optional<std::pair<int, int>> shard;
    bool indexOnly = false;
    // One skin of a gallery, in a child of the gallery's run, and the stamp it keeps.
    std::optional<std::string> gallerySkin, galleryStamp;
    // The options as given that a gallery passes on to its children.
    std::vector<std::string> passOn;
};

int Usage(const std::string& problem) {
    std::cerr << "kelvane-render: " << Printable(DisplayName(problem)).toStdString() << "\n"
              << kUsage;
    return 2;
}

// Prints a text as the lines of one entry, each indented by two blanks.
void PrintIndented(const QString& text) {
    for (const QString& line : text.split('\n')) {
        std::cout << "  " << Printable(line).toStdString() << "\n";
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
        std::cout << "  " << field.Name << ": " << Printable(field.Value).toStdString() << "\n";
    }
}

// The gallery's options go with nothing that works on one skin.
std::optional<int> CheckGalleryOptions(const Options& opt) {
    if (!opt.gallery) {
        for (const auto& [given, name] : {std::pair(opt.jobs.has_value(), "--jobs"),
                                          std::pair(opt.shard.has_value(), "--shard"),
                                          std::pair(opt.indexOnly, "--index-only")}) {
            if (given) {
                return Usage(std::string(name) + " needs --gallery");
            }
        }
        if (opt.gallerySkin && !opt.out) {
            return Usage("--gallery-skin needs --out");
        }
        return std::nullopt;
    }
    if (!opt.out) {
        return Usage("--gallery needs --out SITE_DIR");
    }
    if (opt.shard && opt.indexOnly) {
        return Usage("--shard does not go with --index-only");
    }
    for (const auto& [given, name] :
         {std::pair(opt.skin.has_value(), "--skin"), std::pair(opt.report, "--report"),
          std::pair(opt.compare.has_value(), "--compare"),
          std::pair(opt.pack.has_value(), "--pack"), std::pair(opt.sheet.has_value(), "--sheet"),
          std::pair(!opt.probes.empty(), "--probe"),
          std::pair(opt.gallerySkin.has_value(), "--gallery-skin")}) {
        if (given) {
            return Usage(std::string(name) + " does not go with --gallery");
        }
    }
    return std::nullopt;
}

// The usage map and the starter skin go with nothing else that writes or prints.
std::optional<std::string> UsageOptionProblem(const Options& opt) {
    const char* name = opt.usage ? "--usage" : opt.usageAll ? "--usage-all" : "--template";
    if (!opt.usage && !opt.usageAll && !opt.templateDir) {
        return std::nullopt;
    }
    if (int(opt.usage.has_value()) + int(opt.usageAll.has_value()) +
            int(opt.templateDir.has_value()) >
        1) {
        return "--usage, --usage-all and --template go one at a time";
    }
    if (opt.skin.has_value() == opt.templateDir.has_value()) {
        return std::string(name) + (opt.templateDir ? " does not go with --skin" : " needs --skin");
    }
    for (const auto& [given, other] :
         {std::pair(opt.report, "--report"), std::pair(opt.compare.has_value(), "--compare"),
          std::pair(opt.pack.has_value(), "--pack"), std::pair(opt.sheet.has_value(), "--sheet"),
          std::pair(!opt.probes.empty(), "--probe"),
          std::pair(opt.gallery.has_value(), "--gallery"),
          std::pair(opt.background.has_value(), "--background"),
          std::pair(opt.out.has_value() && !opt.usage, "--out")}) {
        if (given) {
            return std::string(other) + " does not go with " + name;
        }
    }
    return std::nullopt;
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
        } else if (arg == "--compare") {
            valued = &opt.compare;
        } else if (arg == "--sheet") {
            valued = &opt.sheet;
        } else if (arg == "--sheet-map") {
            valued = &opt.sheetMap;
        } else if (arg == "--usage") {
            valued = &opt.usage;
        } else if (arg == "--usage-all") {
            valued = &opt.usageAll;
        } else if (arg == "--template") {
            valued = &opt.templateDir;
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
        } else if (arg == "--pack") {
            valued = &opt.pack;
        } else if (arg == "--names") {
            const auto v = TakeValue(i, argc, argv);
            if (!v || (*v != "sjis" && *v != "utf8")) {
                return Usage("--names takes sjis or utf8");
            }
            opt.names = *v == "utf8" ? PackedNames::Utf8 : PackedNames::ShiftJis;
            continue;
        } else if (arg == "--force") {
            opt.force = true;
            continue;
        } else if (arg == "--gallery") {
            valued = &opt.gallery;
        } else if (arg == "--gallery-skin") {
            valued = &opt.gallerySkin;
        } else if (arg == "--gallery-stamp") {
            valued = &opt.galleryStamp;
        } else if (arg == "--jobs") {
            const auto v = TakeValue(i, argc, argv);
            if (!v || v->empty() || v->size() > 3 ||
                v->find_first_not_of("0123456789") != std::string::npos || std::stoi(*v) < 1) {
                return Usage("--jobs takes a number from 1 to 999");
            }
            opt.jobs = std::stoi(*v);
            continue;
        } else if (arg == "--shard") {
            const auto v = TakeValue(i, argc, argv);
            if (!v || !(opt.shard = ParseShard(*v))) {
                return Usage("--shard takes K/N, share K of N, with 1 <= K <= N");
            }
            continue;
        } else if (arg == "--index-only") {
            opt.indexOnly = true;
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
        if (arg == "--program-dir" || arg == "--set" || arg == "--background" ||
            arg == "--language") {
            opt.passOn.insert(opt.passOn.end(), {arg, **valued});
        }
    }
    if (opt.optional) {
        opt.passOn.push_back(*opt.optional ? "--optional" : "--no-optional");
    }
    if (opt.nearDistance != kDefaultNearDistance) {
        opt.passOn.insert(opt.passOn.end(), {"--near", std::to_string(opt.nearDistance)});
    }
    if (setValue && !(opt.set = SetIndex(*setValue))) {
        return Usage("--set takes usual, fried or a number from 1 to 9");
    }
    if (opt.report && !opt.skin) {
        return Usage("--report needs --skin");
    }
    if (opt.pack && !opt.skin) {
        return Usage("--pack needs --skin");
    }
    if (opt.pack && opt.report) {
        // The package is refused with the findings that stop it; the whole report is --report's.
        return Usage("--pack does not go with --report");
    }
    if (opt.report && !opt.probes.empty()) {
        // The report's output is for machines too; a probe block would break its form.
        return Usage("--probe does not go with --report");
    }
    if (opt.compare) {
        if (!opt.skin) {
            return Usage("--compare needs --skin");
        }
        for (const auto& [given, name] :
             {std::pair(opt.report, "--report"), std::pair(!opt.probes.empty(), "--probe"),
              std::pair(opt.sheet.has_value(), "--sheet")}) {
            if (given) {
                return Usage(std::string(name) + " does not go with --compare");
            }
        }
    }
    if (opt.sheet && !opt.skin) {
        return Usage("--sheet needs --skin");
    }
    if (opt.sheetMap && !opt.sheet) {
        return Usage("--sheet-map needs --sheet");
    }
    if (const std::optional<std::string> problem = UsageOptionProblem(opt)) {
        return Usage(*problem);
    }
    return CheckGalleryOptions(opt);
}

void PrintReport(const Options& opt, const std::filesystem::path& programDir,
                 const std::vector<Finding>& findings) {
    std::cout << (opt.json ? ReportJson(*opt.skin, programDir.string(), findings, opt.nearDistance)
                           : ReportText(findings));
    std::cout.flush();
}

bool WriteText(const std::string& text, const std::string& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return bool(out);
}

// The contact sheet of the loaded skin and its map; false after telling what failed.
bool WriteSheet(const TKelvaneForm& form, HeadlessHost& host, const Options& opt) {
    ContactSheet sheet;
    try {
        sheet = MakeContactSheet(form.V);
    } catch (const std::exception& e) {
        host.ShowError(QString::fromStdString(e.what()));
        return false;
    }
    if (const std::optional<QString> why = WriteViewPicture(sheet.image, *opt.sheet)) {
        host.ShowError(QString::fromStdString("cannot write " + *opt.sheet + ": ") + *why);
        return false;
    }
    if (opt.sheetMap &&
        !WriteText(ContactSheetMap(sheet, *opt.skin, form.ProgramDir().string()), *opt.sheetMap)) {
        host.ShowError(QString::fromStdString("cannot write " + *opt.sheetMap));
        return false;
    }
    return true;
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
    if (opt.sheet && !WriteSheet(form, host, opt)) {
        return 1;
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
        std::cerr << "kelvane-render: " << Printable(e.text).toStdString() << "\n";
    };
    return AfterLoad(form, host, opt) != 0 || !findings.empty() ? 1 : 0;
}

// The hand-out package of the loaded skin; refused, with the findings that stop it, while the
// skin has a problem that keeps it from working, unless forced.
int PackSkin(TKelvaneForm& form, HeadlessHost& host, const Options& opt) {
    HandOutPackageRequest request;
    request.out = *opt.pack;
    request.names = opt.names;
    request.force = opt.force;
    HandOutPackageResult result;
    try {
        result = MakeHandOutPackage(form, request);
    } catch (const PackageWriteError& e) {
        std::cerr << "kelvane-render: " << e.what() << "\n";
        return 1;
    }
    if (!result.blocking.empty()) {
        std::cout << ReportText(result.blocking);
        std::cerr << "kelvane-render: nothing was written to " << *opt.pack
                  << ": the skin has the problems above (--force writes it anyway)\n";
        return 1;
    }
    for (const std::string& name : result.written) {
        std::cout << "packed: " << DisplayPath(name).toStdString() << "\n";
    }
    if (!form.V.Loaded) {
        return 1;
    }
    return AfterLoad(form, host, opt);
}

// Trouble that ends a comparison: said on standard error, with the status 2.
int Trouble(const QString& problem) {
    std::cerr << "kelvane-render: " << problem.toStdString() << "\n";
    return 2;
}

// Why a version could not be loaded, on one line.
QString NotLoaded(const std::string& skin, const LoadRecord& record) {
    const QString stop = StopText(record);
    return "cannot load " + QString::fromStdString(skin) + (stop.isEmpty() ? "" : ": " + stop);
}

// Compares --skin (the newer version, opened as the Open command would) with --compare (the
// older one, staged with the same program folder, options and background), as diff does:
// 0 when nothing changed, 1 when something did, 2 for trouble.
int CompareSkin(TKelvaneForm& form, HeadlessHost& host, const Options& opt, const std::string& skin,
                bool folder) {
    if (!IsSkinPlace(*opt.compare)) {
        return Usage("--compare " + *opt.compare +
                     " is neither a folder nor a package (.zip, .lzh, .lha, .7z)");
    }
    OpenSkin(form, host, skin, folder);
    if (!form.V.Loaded) {
        return Trouble(NotLoaded(*opt.skin, form.LastLoad()));
    }
    if (opt.background) {
        const size_t before = host.events.size();
        host.pictures.push_back(*opt.background);
        form.Item("H1").Click();
        if (host.events.size() != before) {
            return Trouble(QString(host.events.back().text).replace('\n', " / "));
        }
    }
    HeadlessHost quiet;
    quiet.defaultAnswer = false;
    KeptVersion kept;
    try {
        LoadOutcome outcome = form.StageVersion(kept.viewer, *opt.compare, quiet);
        if (!outcome.loaded) {
            return Trouble(NotLoaded(*opt.compare, outcome.record));
        }
        kept.load = std::move(outcome.record);
        const VersionChanges changes =
            CompareVersions({&form.V, &form.LastLoad()}, {&kept.viewer, &kept.load});
        std::cout << (opt.json ? ChangesJson(changes, *opt.skin, *opt.compare,
                                             form.ProgramDir().string())
                               : ChangesText(changes));
        std::cout.flush();
        if (opt.out) {
            const QImage picture =
                ComparisonPicture(form.V.View, kept.viewer.View, QString::fromStdString(*opt.skin),
                                  QString::fromStdString(*opt.compare));
            if (const std::optional<QString> why = WriteViewPicture(picture, *opt.out)) {
                return Trouble(QString::fromStdString("cannot write " + *opt.out + ": ") + *why);
            }
        }
        return changes.Any() ? 1 : 0;
    } catch (const std::exception& e) {
        return Trouble(QString::fromStdString(e.what()));
    }
}

// Opens the skin as the Open command (or Open package) would, then lays the background and
// writes the view.
int RenderSkin(TKelvaneForm& form, HeadlessHost& host, const Options& opt) {
    // The viewer reloads whatever it has for a dropped item that is neither a folder nor a
    // package; a script that names a wrong one wants to hear so instead.
    std::error_code ec;
    const bool folder = std::filesystem::is_directory(*opt.skin, ec);
    if (!folder &&
        (!Package::IsPackageName(*opt.skin) || !std::filesystem::is_regular_file(*opt.skin, ec))) {
        return Usage("--skin " + *opt.skin +
                     " is neither a folder nor a package (.zip, .lzh, .lha, .7z)");
    }
    std::string skin = *opt.skin;
    while (skin.size() > 1 && skin.back() == '/') {
        skin.pop_back();
    }
    if (opt.compare) {
        return CompareSkin(form, host, opt, skin, folder);
    }
    OpenSkin(form, host, skin, folder);
    if (opt.usage || opt.usageAll) {
        return PrintUsage(
            form.V, form.LastLoad(),
            {*opt.skin, form.ProgramDir(), opt.usage, opt.usageAll, opt.out, opt.json});
    }
    if (opt.report) {
        return ReportSkin(form, host, opt);
    }
    if (opt.pack) {
        return PackSkin(form, host, opt);
    }
    if (const std::optional<LoadStop>& stop = form.LastLoad().stop;
        stop && stop->kind == LoadStop::Kind::Line && !stop->reason.isEmpty()) {
        std::cout << "reason:\n";
        PrintIndented(stop->reason);
    }
    std::cout << "caption: " << Printable(form.Caption).toStdString() << "\n";
    if (!form.V.Loaded) {
        return 1;
    }
    return AfterLoad(form, host, opt);
}

int Run(const Options& opt) {
    const std::filesystem::path programDir =
        opt.programDir ? std::filesystem::path(*opt.programDir) : ExecutableDir();
    if (opt.templateDir) {
        return WriteTemplate(programDir, *opt.templateDir, opt.force);
    }
    HeadlessHost host;
    host.defaultAnswer = opt.answer;
    // The report says what the load's messages say, as findings; a comparison says only what
    // changed, and what stopped it. A gallery's child tells its parent on standard error.
    host.onEvent = opt.report || opt.compare || opt.usage || opt.usageAll ? nullptr : PrintEvent;
    if (opt.gallerySkin) {
        host.onEvent = [](const HeadlessHost::Event& e) {
            std::cerr << "kelvane-render: " << Printable(e.text).toStdString() << "\n";
        };
    }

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
        if (opt.compare) {
            return Trouble(QString::fromStdString(e.what()));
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
    if (opt.report || opt.compare || opt.gallerySkin || opt.usage || opt.usageAll) {
        // The report, the comparison, the usage and the gallery ask nothing: they tell everything
        // at once.
        form->SetFileCheck(false);
    }
    if (opt.gallerySkin) {
        return RenderGallerySkin(*form, host,
                                 {*opt.gallerySkin, *opt.out, opt.galleryStamp.value_or(""),
                                  opt.background, opt.nearDistance});
    }
    if (!opt.skin) {
        std::cout << "caption: " << Printable(form->Caption).toStdString() << "\n";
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
    if (opt.gallery) {
        GalleryRun run;
        run.skinsDir = *opt.gallery;
        run.siteDir = *opt.out;
        run.programDir = opt.programDir ? std::filesystem::path(*opt.programDir) : ExecutableDir();
        run.jobs = opt.jobs.value_or(int(std::max(1u, std::thread::hardware_concurrency())));
        std::tie(run.shard, run.shards) = opt.shard.value_or(std::pair(0, 0));
        run.indexOnly = opt.indexOnly;
        run.passOn = opt.passOn;
        run.background = opt.background;
        return RunGallery(run);
    }
    // Writing the view into a FIFO would wait for a reader forever, and into a device or over a
    // folder is never meant: only a regular file, or none yet, is written.
    for (const auto& [path, name] :
         {std::pair(opt.gallerySkin ? nullptr : &opt.out, "--out"),
          std::pair(&opt.sheet, "--sheet"), std::pair(&opt.sheetMap, "--sheet-map")}) {
        if (path && *path && IsNoRegularFile(**path)) {
            std::cerr << "kelvane-render: " << name << " "
                      << Printable(DisplayName(**path)).toStdString() << " is not a regular file\n";
            return opt.compare ? 2 : 1;
        }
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
