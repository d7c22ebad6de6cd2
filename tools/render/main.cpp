// kelvane-render: the viewer's logic without a display. It loads a skin as Open would, prints
// every message and question, and can write the composed view to a PNG file.
#include "app/program_start.h"
#include "authoring/compare.h"
#include "authoring/compare_picture.h"
#include "authoring/contact_sheet.h"
#include "authoring/handout_package.h"
#include "authoring/handout_report.h"
#include "authoring/pixel_info.h"
#include "authoring/repair.h"
#include "base/headless_host.h"
#include "base/paths.h"
#include "compose/text_layer.h"
#include "gallery.h"
#include "io/output_file.h"
#include "layout/model.h"
#include "open_skin.h"
#include "present/compare_format.h"
#include "present/repair_format.h"
#include "present/report_format.h"
#include "present/sheet_format.h"
#include "session/run_inputs.h"
#include "session/session.h"
#include "session/settings_location.h"
#include "usage_command.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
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
    "                      [--fix OUT_DIR|OUT.zip [--snap-near-key fuchsia|away] [--force]\n"
    "                       [--names sjis|utf8] [--format text|json] [--near N]]\n"
    "                      [--compare OLD [--format text|json]]\n"
    "                      [--sheet FILE.png [--sheet-map FILE.json]]\n"
    "                      [--usage FILE [--out MAP.png] [--format text|json]]\n"
    "                      [--usage-all MAPS_DIR [--format text|json]]\n"
    "       kelvane-render [--program-dir DIR] --template OUT_DIR [--force]\n"
    "       kelvane-render --gallery SKINS_DIR --out SITE_DIR [--jobs N]\n"
    "                      [--shard K/N|--index-only] [--program-dir DIR] [--set ...]\n"
    "                      [--optional|--no-optional] [--no-downloads]\n"
    "                      [--background FILE] [--language NAME] [--near N]\n";

struct Options {
    std::optional<std::string> programDir, skin, background, language, out;
    // The older version to compare --skin with.
    std::optional<std::string> compare;
    // The contact sheet and its map.
    std::optional<std::string> sheet, sheetMap;
    std::optional<std::string> setName;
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
    // The hand-out package to make, the encoding of a zip's names (the package's or the repaired
    // copy's), and whether problems may be ignored.
    std::optional<std::string> pack;
    PackedNames names = kHandOutNames;
    bool force = false;
    // The repaired copy to write, and whether near-key pixels become fuchsia in it.
    std::optional<std::string> fix;
    RepairRequest::Snap snap = RepairRequest::Snap::None;
    // The gallery of a folder of skins: its children at a time, its share, or its index alone.
    std::optional<std::string> gallery;
    std::optional<int> jobs;
    std::optional<std::pair<int, int>> shard;
    bool indexOnly = false;
    // Whether the gallery's pages offer each skin for download.
    bool downloads = true;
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

// Prints a text as the lines of one entry, each indented by two blanks. A message shows a line of
// setting.txt as the file holds it, tabs and all, as the viewer's message box does.
void PrintIndented(const QString& text) {
    for (const QString& line : text.split('\n')) {
        std::cout << "  " << Printable(line, Tabs::Kept).toStdString() << "\n";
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
void PrintProbe(const SkinSession& session, StoredColours& stored, int x, int y) {
    std::cout << "probe: " << x << "," << y << "\n";
    for (const PixelField& field :
         DescribePixel(session.Current(), session.CurrentLoad(), stored, x, y)) {
        std::cout << "  " << field.Name << ": " << Printable(field.Value).toStdString() << "\n";
    }
}

// The gallery's options go with nothing that works on one skin.
std::optional<int> CheckGalleryOptions(const Options& opt) {
    if (!opt.gallery) {
        for (const auto& [given, name] :
             {std::pair(opt.jobs.has_value(), "--jobs"),
              std::pair(opt.shard.has_value(), "--shard"), std::pair(opt.indexOnly, "--index-only"),
              std::pair(!opt.downloads && !opt.gallerySkin, "--no-downloads")}) {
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

// A value that is a whole number of at most three digits, within [low, high].
std::optional<int> SmallNumber(const std::optional<std::string>& v, int low, int high) {
    if (!v || v->empty() || v->size() > 3 ||
        v->find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int n = std::stoi(*v);
    return n >= low && n <= high ? std::optional(n) : std::nullopt;
}

// What an option of the command line takes after it.
enum class Takes {
    Nothing,
    // A value stored as given; without one, "needs a value".
    Value,
    // A value that `apply` checks, and says what it takes when it is wrong or missing.
    CheckedValue,
};

// One option: its name, what it takes, whether a gallery passes it on to its children, and
// what it does; `apply` returns what is wrong, if anything.
struct OptionRule {
    const char* name;
    Takes takes;
    bool passedOn;
    std::function<std::optional<std::string>(Options&, const std::optional<std::string>&)> apply;
};

// Stores a value as given.
template <std::optional<std::string> Options::*field>
std::optional<std::string> Store(Options& opt, const std::optional<std::string>& v) {
    opt.*field = v;
    return std::nullopt;
}

using Value = std::optional<std::string>;

const OptionRule kOptionRules[] = {
    {"--program-dir", Takes::Value, true, Store<&Options::programDir>},
    {"--skin", Takes::Value, false, Store<&Options::skin>},
    {"--set", Takes::Value, true, Store<&Options::setName>},
    {"--background", Takes::Value, true, Store<&Options::background>},
    {"--language", Takes::Value, true, Store<&Options::language>},
    {"--out", Takes::Value, false, Store<&Options::out>},
    {"--compare", Takes::Value, false, Store<&Options::compare>},
    {"--sheet", Takes::Value, false, Store<&Options::sheet>},
    {"--sheet-map", Takes::Value, false, Store<&Options::sheetMap>},
    {"--pack", Takes::Value, false, Store<&Options::pack>},
    {"--fix", Takes::Value, false, Store<&Options::fix>},
    {"--gallery", Takes::Value, false, Store<&Options::gallery>},
    {"--gallery-skin", Takes::Value, false, Store<&Options::gallerySkin>},
    {"--gallery-stamp", Takes::Value, false, Store<&Options::galleryStamp>},
    {"--usage", Takes::Value, false, Store<&Options::usage>},
    {"--usage-all", Takes::Value, false, Store<&Options::usageAll>},
    {"--template", Takes::Value, false, Store<&Options::templateDir>},
    {"--optional", Takes::Nothing, false,
     [](Options& opt, const Value&) {
         opt.optional = true;
         return Value();
     }},
    {"--no-optional", Takes::Nothing, false,
     [](Options& opt, const Value&) {
         opt.optional = false;
         return Value();
     }},
    {"--check", Takes::Nothing, false,
     [](Options& opt, const Value&) {
         opt.check = true;
         return Value();
     }},
    {"--no-check", Takes::Nothing, false,
     [](Options& opt, const Value&) {
         opt.check = false;
         return Value();
     }},
    {"--report", Takes::Nothing, false,
     [](Options& opt, const Value&) {
         opt.report = true;
         return Value();
     }},
    {"--force", Takes::Nothing, false,
     [](Options& opt, const Value&) {
         opt.force = true;
         return Value();
     }},
    {"--snap-near-key", Takes::CheckedValue, false,
     [](Options& opt, const Value& v) {
         if (!v || (*v != "fuchsia" && *v != "away")) {
             return Value("--snap-near-key takes fuchsia or away");
         }
         opt.snap = *v == "away" ? RepairRequest::Snap::Away : RepairRequest::Snap::ToKey;
         return Value();
     }},
    {"--index-only", Takes::Nothing, false,
     [](Options& opt, const Value&) {
         opt.indexOnly = true;
         return Value();
     }},
    {"--no-downloads", Takes::Nothing, false,
     [](Options& opt, const Value&) {
         opt.downloads = false;
         opt.passOn.push_back("--no-downloads");
         return Value();
     }},
    {"--answer", Takes::CheckedValue, false,
     [](Options& opt, const Value& v) {
         if (!v || (*v != "yes" && *v != "no")) {
             return Value("--answer takes yes or no");
         }
         opt.answer = *v == "yes";
         return Value();
     }},
    {"--probe", Takes::CheckedValue, false,
     [](Options& opt, const Value& v) {
         const std::optional<std::pair<int, int>> point = v ? ParsePoint(*v) : std::nullopt;
         if (!point) {
             return Value("--probe takes a view point X,Y");
         }
         opt.probes.push_back(*point);
         return Value();
     }},
    {"--format", Takes::CheckedValue, false,
     [](Options& opt, const Value& v) {
         if (!v || (*v != "text" && *v != "json")) {
             return Value("--format takes text or json");
         }
         opt.json = *v == "json";
         return Value();
     }},
    {"--near", Takes::CheckedValue, false,
     [](Options& opt, const Value& v) {
         const std::optional<int> n = SmallNumber(v, 0, 255);
         if (!n) {
             return Value("--near takes a distance from 0 to 255");
         }
         opt.nearDistance = *n;
         return Value();
     }},
    {"--names", Takes::CheckedValue, false,
     [](Options& opt, const Value& v) {
         if (!v || (*v != "sjis" && *v != "utf8")) {
             return Value("--names takes sjis or utf8");
         }
         opt.names = *v == "utf8" ? PackedNames::Utf8 : PackedNames::ShiftJis;
         return Value();
     }},
    {"--jobs", Takes::CheckedValue, false,
     [](Options& opt, const Value& v) {
         if (!(opt.jobs = SmallNumber(v, 1, 999))) {
             return Value("--jobs takes a number from 1 to 999");
         }
         return Value();
     }},
    {"--shard", Takes::CheckedValue, false,
     [](Options& opt, const Value& v) {
         if (!v || !(opt.shard = ParseShard(*v))) {
             return Value("--shard takes K/N, share K of N, with 1 <= K <= N");
         }
         return Value();
     }},
};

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

// The repaired copy goes with nothing else that writes or prints.
std::optional<std::string> FixOptionProblem(const Options& opt) {
    if (!opt.fix) {
        return opt.snap != RepairRequest::Snap::None
                   ? std::optional<std::string>("--snap-near-key needs --fix")
                   : std::nullopt;
    }
    if (!opt.skin) {
        return "--fix needs --skin";
    }
    for (const auto& [given, other] :
         {std::pair(opt.report, "--report"), std::pair(opt.compare.has_value(), "--compare"),
          std::pair(opt.pack.has_value(), "--pack"), std::pair(opt.sheet.has_value(), "--sheet"),
          std::pair(!opt.probes.empty(), "--probe"), std::pair(opt.out.has_value(), "--out"),
          std::pair(opt.usage || opt.usageAll, "--usage"),
          std::pair(opt.background.has_value(), "--background"),
          std::pair(opt.gallery.has_value(), "--gallery")}) {
        if (given) {
            return std::string(other) + " does not go with --fix";
        }
    }
    return std::nullopt;
}

// Reads the command line into `opt`; returns the exit code when the tool has nothing to run.
std::optional<int> ParseOptions(int argc, char** argv, Options& opt) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        const OptionRule* rule = nullptr;
        for (const OptionRule& r : kOptionRules) {
            if (arg == r.name) {
                rule = &r;
            }
        }
        if (!rule) {
            return Usage("unknown argument " + arg);
        }
        const Value value = rule->takes == Takes::Nothing ? Value() : TakeValue(i, argc, argv);
        if (rule->takes == Takes::Value && !value) {
            return Usage(arg + " needs a value");
        }
        if (const Value problem = rule->apply(opt, value)) {
            return Usage(*problem);
        }
        if (rule->passedOn) {
            opt.passOn.insert(opt.passOn.end(), {arg, *value});
        }
    }
    if (opt.optional) {
        opt.passOn.push_back(*opt.optional ? "--optional" : "--no-optional");
    }
    if (opt.nearDistance != kDefaultNearDistance) {
        opt.passOn.insert(opt.passOn.end(), {"--near", std::to_string(opt.nearDistance)});
    }
    if (opt.setName && !(opt.set = SetIndex(*opt.setName))) {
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
    if (const std::optional<std::string> problem = FixOptionProblem(opt)) {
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

// What this run reads, which none of its outputs may replace: the program's files, what the
// loads read (the skin and, in a comparison, its other version) and the background.
ProtectedFiles InputsOf(const SkinSession& session, const Options& opt,
                        const KeptVersion* other = nullptr) {
    ProtectedFiles inputs;
    // Only an output is checked against them: a run that writes nothing looks at no file again.
    if (!opt.out && !opt.sheet && !opt.sheetMap && !opt.pack) {
        return inputs;
    }
    AddProgramFiles(inputs, session.ProgramDir(), session.SettingsFile());
    AddLoadedFiles(inputs, session.CurrentLoad(), session.Current().Layout.FileList);
    if (other) {
        AddLoadedFiles(inputs, other->load, other->viewer.Layout.FileList);
    }
    if (opt.background) {
        inputs.Add(*opt.background);
    }
    return inputs;
}

// 2 after telling which output is one of `inputs`, before any is written; else 0.
int RefuseInputs(const Options& opt, const ProtectedFiles& inputs) {
    for (const auto& [path, name] :
         {std::pair(&opt.out, "--out"), std::pair(&opt.sheet, "--sheet"),
          std::pair(&opt.sheetMap, "--sheet-map"), std::pair(&opt.pack, "--pack")}) {
        const std::optional<OutputFailure> refused =
            *path ? RefusedTarget(**path, &inputs) : std::nullopt;
        if (refused && refused->kind == OutputFailure::Kind::ReadByRun) {
            std::cerr << "kelvane-render: " << name << " "
                      << OutputFailureText(Printable(DisplayName(**path)).toStdString(), *refused)
                      << ": nothing was written\n";
            return 2;
        }
    }
    return 0;
}

// The contact sheet of the loaded skin and its map; false after telling what failed.
bool WriteSheet(const SkinSession& session, HeadlessHost& host, const Options& opt,
                const ProtectedFiles& inputs) {
    ContactSheet sheet;
    try {
        sheet = MakeContactSheet(session.Current());
    } catch (const std::exception& e) {
        host.ShowError(QString::fromStdString(e.what()));
        return false;
    }
    if (const std::optional<OutputFailure> failure = WritePng(sheet.image, *opt.sheet, &inputs)) {
        host.ShowError(QString::fromStdString(OutputFailureText(*opt.sheet, *failure)));
        return false;
    }
    if (const std::optional<OutputFailure> failure =
            opt.sheetMap
                ? WriteOutput(*opt.sheetMap,
                              ContactSheetMap(sheet, *opt.skin, session.ProgramDir().string()),
                              &inputs)
                : std::nullopt) {
        host.ShowError(QString::fromStdString(OutputFailureText(*opt.sheetMap, *failure)));
        return false;
    }
    return true;
}

// The background picture and the PNG of the view, once the skin is loaded; no output replaces
// one of `inputs`.
int AfterLoad(SkinSession& session, HeadlessHost& host, const Options& opt,
              const ProtectedFiles& inputs) {
    if (opt.background) {
        const size_t before = host.events.size();
        LayBackground(session, host, *opt.background);
        if (host.events.size() != before || !session.Current().Loaded) {
            return 1;
        }
    }
    StoredColours stored;
    stored.Reset(&session.CurrentLoad(), &session.Current().Layout.FileList);
    for (const auto& [x, y] : opt.probes) {
        PrintProbe(session, stored, x, y);
    }
    if (opt.out) {
        if (const std::optional<OutputFailure> failure =
                WritePng(session.View(), *opt.out, &inputs)) {
            host.ShowError(QString::fromStdString(OutputFailureText(*opt.out, *failure)));
            return 1;
        }
    }
    if (opt.sheet && !WriteSheet(session, host, opt, inputs)) {
        return 1;
    }
    return session.Current().Loaded ? 0 : 1;
}

// The hand-out report of the loaded skin; what goes wrong after the load is no finding and
// goes to standard error.
int ReportSkin(SkinSession& session, HeadlessHost& host, const Options& opt,
               const ProtectedFiles& inputs) {
    const std::vector<Finding> findings = HandOutReport(session, opt.nearDistance);
    PrintReport(opt, session.ProgramDir(), findings);
    if (!session.Current().Loaded) {
        return 1;
    }
    host.onEvent = [](const HeadlessHost::Event& e) {
        std::cerr << "kelvane-render: " << Printable(e.text).toStdString() << "\n";
    };
    return AfterLoad(session, host, opt, inputs) != 0 || !findings.empty() ? 1 : 0;
}

// The hand-out package of the loaded skin; refused, with the findings that stop it, while the
// skin has a problem that keeps it from working, unless forced.
int PackSkin(SkinSession& session, HeadlessHost& host, const Options& opt,
             const ProtectedFiles& inputs) {
    HandOutPackageRequest request;
    request.out = *opt.pack;
    request.names = opt.names;
    request.force = opt.force;
    request.inputs = &inputs;
    HandOutPackageResult result;
    try {
        result = MakeHandOutPackage(session, request);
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
    if (!session.Current().Loaded) {
        return 1;
    }
    return AfterLoad(session, host, opt, inputs);
}

// The repaired copy of the loaded skin and what was repaired; the skin itself stays as it is.
int FixSkin(SkinSession& session, const Options& opt, const ProtectedFiles& inputs) {
    RepairRequest request;
    request.out = *opt.fix;
    request.force = opt.force;
    request.snap = opt.snap;
    request.names = opt.names;
    request.nearDistance = opt.nearDistance;
    request.inputs = &inputs;
    try {
        const RepairResult result = RepairSkin(session, request);
        std::cout << (opt.json ? RepairJson(result, *opt.skin, *opt.fix)
                               : RepairText(result, *opt.fix));
    } catch (const RepairError& e) {
        std::error_code ec;
        std::cerr << "kelvane-render: " << Printable(DisplayName(e.what())).toStdString()
                  << (!opt.force && std::filesystem::exists(*opt.fix, ec)
                          ? " (--force writes into it)"
                          : "")
                  << "\n";
        return 1;
    }
    return 0;
}

// Trouble that ends a comparison: said on standard error, with the status 2.
int Trouble(const QString& problem) {
    std::cerr << "kelvane-render: " << Printable(problem, Tabs::Kept).toStdString() << "\n";
    return 2;
}

// Why a version could not be loaded, on one line.
QString NotLoaded(const std::string& skin, const LoadRecord& record) {
    const QString stop = StopText(record);
    return "cannot load " + QString::fromStdString(skin) + (stop.isEmpty() ? "" : ": " + stop);
}

// A version read from a zip cut short lacks what its end would have held: nothing to compare.
std::optional<QString> CutShort(const std::string& skin, const LoadRecord& record) {
    if (!record.package || record.package->CutShort().empty()) {
        return std::nullopt;
    }
    return QString::fromStdString(skin + " is cut short: " + record.package->CutShort());
}

// Compares --skin (the newer version, opened as the Open command would) with --compare (the
// older one, staged with the same program folder, options and background), as diff does:
// 0 when nothing changed, 1 when something did, 2 for trouble.
int CompareSkin(SkinSession& session, HeadlessHost& host, const Options& opt,
                const SkinPlace& skin) {
    const std::optional<SkinPlace> older = SkinPlaceOf(*opt.compare);
    if (!older) {
        return Usage("--compare " + *opt.compare +
                     " is neither a folder nor a package (.zip, .lzh, .lha, .7z)");
    }
    OpenSkin(session, host, skin);
    if (!session.Current().Loaded) {
        return Trouble(NotLoaded(*opt.skin, session.CurrentLoad()));
    }
    if (const std::optional<QString> cut = CutShort(*opt.skin, session.CurrentLoad())) {
        return Trouble(*cut);
    }
    if (opt.background) {
        const size_t before = host.events.size();
        LayBackground(session, host, *opt.background);
        if (host.events.size() != before) {
            return Trouble(QString(host.events.back().text).replace('\n', " / "));
        }
    }
    HeadlessHost quiet;
    quiet.defaultAnswer = false;
    KeptVersion kept;
    try {
        LoadOutcome outcome = session.StageVersion(kept.viewer, *older, quiet);
        if (!outcome.loaded) {
            return Trouble(NotLoaded(*opt.compare, outcome.record));
        }
        if (const std::optional<QString> cut = CutShort(*opt.compare, outcome.record)) {
            return Trouble(*cut);
        }
        kept.load = std::move(outcome.record);
        const ProtectedFiles inputs = InputsOf(session, opt, &kept);
        if (const int refused = RefuseInputs(opt, inputs)) {
            return refused;
        }
        const VersionChanges changes = CompareVersions({&session.Current(), &session.CurrentLoad()},
                                                       {&kept.viewer, &kept.load});
        std::cout << (opt.json ? ChangesJson(changes, *opt.skin, *opt.compare,
                                             session.ProgramDir().string())
                               : ChangesText(changes));
        std::cout.flush();
        if (opt.out) {
            const QImage picture = ComparisonPicture(session.View(), kept.viewer.View,
                                                     QString::fromStdString(*opt.skin),
                                                     QString::fromStdString(*opt.compare));
            if (const std::optional<OutputFailure> failure = WritePng(picture, *opt.out, &inputs)) {
                return Trouble(QString::fromStdString(OutputFailureText(*opt.out, *failure)));
            }
        }
        return changes.Any() ? 1 : 0;
    } catch (const std::exception& e) {
        return Trouble(QString::fromStdString(e.what()));
    }
}

// Opens the skin as the Open command (or Open package) would, then lays the background and
// writes the view.
int RenderSkin(SkinSession& session, const AnsiString& title, HeadlessHost& host,
               const Options& opt) {
    // The viewer reloads whatever it has for a dropped item that is neither a folder nor a
    // package; a script that names a wrong one wants to hear so instead.
    const std::optional<SkinPlace> skin = SkinPlaceOf(*opt.skin);
    if (!skin) {
        return Usage("--skin " + *opt.skin +
                     " is neither a folder nor a package (.zip, .lzh, .lha, .7z)");
    }
    if (opt.compare) {
        return CompareSkin(session, host, opt, *skin);
    }
    OpenSkin(session, host, *skin);
    // Found once: every output after the load is checked against them.
    const ProtectedFiles inputs = InputsOf(session, opt);
    if (const int refused = RefuseInputs(opt, inputs)) {
        return refused;
    }
    if (opt.usage || opt.usageAll) {
        return PrintUsage(
            session.Current(), session.CurrentLoad(),
            {*opt.skin, session.ProgramDir(), opt.usage, opt.usageAll, opt.out, opt.json});
    }
    if (opt.report) {
        return ReportSkin(session, host, opt, inputs);
    }
    if (opt.pack) {
        return PackSkin(session, host, opt, inputs);
    }
    if (opt.fix) {
        return FixSkin(session, opt, inputs);
    }
    if (const std::optional<LoadStop>& stop = session.CurrentLoad().stop;
        stop && stop->kind == LoadStop::Kind::Line && !stop->reason.isEmpty()) {
        std::cout << "reason:\n";
        PrintIndented(stop->reason);
    }
    std::cout << "caption: " << Printable(MainCaption(title, session.Place())).toStdString()
              << "\n";
    if (!session.Current().Loaded) {
        return 1;
    }
    return AfterLoad(session, host, opt, inputs);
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
    host.onEvent =
        opt.report || opt.compare || opt.usage || opt.usageAll || opt.fix ? nullptr : PrintEvent;
    if (opt.gallerySkin) {
        host.onEvent = [](const HeadlessHost::Event& e) {
            std::cerr << "kelvane-render: " << Printable(e.text).toStdString() << "\n";
        };
    }

    const std::filesystem::path settingsFile = FindSettingsFile(programDir, false);
    ProgramStart start;
    try {
        start = ReadProgramStart(programDir, settingsFile);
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
    AnsiString language = start.language;
    if (opt.language) {
        language = EncodeSjis(QString::fromStdString(*opt.language));
        if (!HasLanguage(start.languages, language)) {
            return Usage("language.txt of " + programDir.string() + " has no language " +
                         *opt.language);
        }
    }
    SkinSession session(host, programDir, settingsFile);
    session.SetMessages(MessagesIn(start.languages, language));
    session.StartView(start.width, start.height);
    session.SetOptionalShown(opt.optional.value_or(start.optionalShown));
    session.SetFileCheck(opt.check.value_or(start.fileCheck));
    if (opt.set) {
        session.CheckSet(*opt.set);
    }
    if (opt.report || opt.compare || opt.gallerySkin || opt.usage || opt.usageAll || opt.fix) {
        // The report, the comparison, the usage, the repair and the gallery ask nothing: they
        // tell everything at once.
        session.SetFileCheck(false);
    }
    if (opt.gallerySkin) {
        return RenderGallerySkin(session, host,
                                 {*opt.gallerySkin, *opt.out, opt.galleryStamp.value_or(""),
                                  opt.background, opt.nearDistance, opt.downloads});
    }
    if (!opt.skin) {
        std::cout << "caption: " << Printable(MainCaption(start.title, {})).toStdString() << "\n";
        return 0;
    }
    return RenderSkin(session, start.title, host, opt);
}

// The command that `argv` names, on the text support main() set up.
int Command(int argc, char** argv) {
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
        run.child = [](std::vector<std::string> args) {
            std::vector<char*> childArgv;
            for (std::string& arg : args) {
                childArgv.push_back(arg.data());
            }
            childArgv.push_back(nullptr);
            return Command(int(args.size()), childArgv.data());
        };
        return RunGallery(run);
    }
    // Writing the view into a FIFO would wait for a reader forever, and into a device or over a
    // folder is never meant: only a regular file, or none yet, is written.
    for (const auto& [path, name] :
         {std::pair(opt.gallerySkin ? nullptr : &opt.out, "--out"),
          std::pair(&opt.sheet, "--sheet"), std::pair(&opt.sheetMap, "--sheet-map")}) {
        if (path && *path) {
            if (const std::optional<OutputFailure> refused = RefusedTarget(**path)) {
                std::cerr << "kelvane-render: " << name << " "
                          << OutputFailureText(Printable(DisplayName(**path)).toStdString(),
                                               *refused)
                          << "\n";
                return opt.compare ? 2 : 1;
            }
        }
    }
    return Run(opt);
}

} // namespace

int main(int argc, char** argv) {
    // Texts are drawn with QtGui's fonts, which need an application but no display. It is made
    // only when a text is first drawn: start-up and a load without texts do without it. The
    // offscreen platform whatever the desktop's: it starts no threads of its own, and the
    // gallery forks its children, which another thread's locks would not survive.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::unique_ptr<QGuiApplication> app;
    const std::function<void()> makeApplication = [&] {
        if (!app) {
            app = std::make_unique<QGuiApplication>(argc, argv);
        }
    };
    SetTextSupport(makeApplication);
    return Command(argc, argv);
}
