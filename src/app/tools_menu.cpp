// The Tools menu's commands: the hand-out report and package, the view's picture, comparing two
// versions and the contact sheet, each a call of the skin session or of an author tool on it.
#include "app/kelvane_form.h"
#include "app/recent_skins.h"
#include "authoring/contact_sheet.h"
#include "authoring/handout_package.h"
#include "base/headless_host.h"
#include "compose/arrangement.h"
#include "compose/drawing_copy.h"
#include "io/output_file.h"
#include "present/tool_texts.h"
#include "session/run_inputs.h"

#include <QStringList>
#include <filesystem>
#include <string>

// The author tools' options.

void TKelvaneForm::Report1Click(MenuItem&) {
    SetReportShown(!reportShown_);
}

void TKelvaneForm::SetReportShown(bool shown) {
    reportShown_ = shown;
    SyncOptionItems();
    host_.StateChanged(Aspect::ReportWindow);
    host_.StateChanged(Aspect::MainMenu);
}

void TKelvaneForm::SetPixelInfo(bool on) {
    pixelInfo_ = on;
    SyncOptionItems();
    host_.StateChanged(Aspect::MainMenu);
}

void TKelvaneForm::ShowUsageMap(int fileIndex) {
    usageMapShown_ = true;
    usageMapFile_ = fileIndex;
    host_.StateChanged(Aspect::UsageWindow);
}

void TKelvaneForm::SetUsageMapShown(bool shown) {
    usageMapShown_ = shown;
    host_.StateChanged(Aspect::UsageWindow);
}

// Skin packages.

namespace {

// The problems, one a line as "file: details", the first few of them.
QString ProblemList(const std::vector<Finding>& problems, ToolLanguage language) {
    constexpr size_t kListed = 10;
    QStringList lines;
    for (size_t i = 0; i < problems.size() && i < kListed; ++i) {
        const Finding& f = problems[i];
        lines << f.file.value_or("setting.txt") + ": " + FindingDetailsIn(f, language);
    }
    if (problems.size() > kListed) {
        lines << ToolTextOf(ToolText::MoreProblems, language).arg(problems.size() - kListed);
    }
    return lines.join('\n');
}

} // namespace

void TKelvaneForm::MakePackageClick(MenuItem&) {
    Guard([&] {
        const ToolLanguage language = ToolLanguageFor(languageName_);
        const std::optional<std::string> out =
            host_.ChooseSaveFile(ToolTextOf(ToolText::MakePackageTitle, language),
                                 ToolTextOf(ToolText::ZipFilter, language), SuggestedPackage());
        if (!out) {
            return;
        }
        HandOutPackageRequest request;
        request.out = *out;
        const ProtectedFiles inputs = InputFiles();
        request.inputs = &inputs;
        try {
            HandOutPackageResult result = MakeHandOutPackage(session_, request);
            if (!result.blocking.empty()) {
                // The report window shows what has to be mended first; the author may still
                // want the package as it is, as the command line's --force makes it.
                SetReportShown(true);
                const QString refused =
                    ToolTextOf(ToolText::PackageRefused, language).arg(result.blocking.size());
                if (!host_.AskYesNo(
                        EncodeSjis(ToolTextOf(ToolText::MakeAnyway, language)
                                       .arg(refused, ProblemList(result.blocking, language))))) {
                    return;
                }
                request.force = true;
                result = MakeHandOutPackage(session_, request);
            }
            host_.ShowMessage(EncodeSjis(ToolTextOf(ToolText::PackageWritten, language)
                                             .arg(QString::fromStdString(*out))
                                             .arg(result.written.size())));
        } catch (const PackageWriteError& e) {
            host_.ShowError(PackageFailureText(e, language));
        }
    });
}

std::string TKelvaneForm::SuggestedPackage() const {
    const SkinPlace& place = session_.Place();
    if (place.IsPackage()) {
        // Never the package the skin is read from.
        return (place.Path().parent_path() / (place.Path().stem().string() + "-handout.zip"))
            .string();
    }
    return place.Path().string() + ".zip";
}

ProtectedFiles TKelvaneForm::InputFiles() const {
    ProtectedFiles inputs;
    AddProgramFiles(inputs, session_.ProgramDir(), session_.SettingsFile());
    AddLoadedFiles(inputs, session_.CurrentLoad(), session_.Current().Layout.FileList);
    if (session_.Comparing()) {
        AddLoadedFiles(inputs, session_.OtherLoad(), session_.Other().Layout.FileList);
    }
    if (!backgroundFile_.empty()) {
        inputs.Add(backgroundFile_);
    }
    return inputs;
}

std::filesystem::path TKelvaneForm::BesideSkin() const {
    return session_.Place().Path().parent_path();
}

// The skins opened last.

void TKelvaneForm::RememberRecent() {
    if (!session_.Current().Loaded) {
        return;
    }
    const std::vector<std::string> before = recentSkins_;
    AddRecentSkin(recentSkins_, session_.Place().Path().string());
    // An item of the menu that is opening a skin must outlive its click.
    if (recentSkins_ != before && !openingRecent_) {
        FillRecentMenu();
    }
}

void TKelvaneForm::FillRecentMenu() {
    MenuItem& menu = Item("RecentSkins");
    menu.Clear();
    for (size_t i = 0; i < recentSkins_.size(); ++i) {
        // The first nine keep the number as their mnemonic.
        const std::string number = i < 9 ? "&" + std::to_string(i + 1) : std::to_string(i + 1);
        // Paths are bytes; "&" would be taken for a mnemonic.
        QString path = QString::fromStdString(recentSkins_[i]);
        MenuItem& item = menu.Add(
            "", EncodeSjis(QString::fromStdString(number) + " " + path.replace("&", "&&")));
        item.Tag = int(i);
        item.OnClick = [this](MenuItem& it) { OpenRecentClick(it); };
    }
    menu.Enabled = !recentSkins_.empty();
    host_.StateChanged(Aspect::MainMenu);
}

void TKelvaneForm::OpenRecentClick(MenuItem& item) {
    const size_t index = size_t(item.Tag);
    if (index >= recentSkins_.size()) {
        return;
    }
    const std::string path = recentSkins_[index];
    openingRecent_ = true;
    Guard([&] {
        if (std::optional<SkinPlace> place = SkinPlaceOf(path)) {
            OpenPlace(std::move(*place));
            return;
        }
        std::erase(recentSkins_, path);
        host_.ShowError(ToolTextOf(ToolText::RecentSkinGone, ToolLanguageFor(languageName_))
                            .arg(QString::fromStdString(path)));
    });
    openingRecent_ = false;
    // Made anew after the click, which `item` belongs to.
    FillRecentMenu();
}

bool TKelvaneForm::OpenLastSkin() {
    if (recentSkins_.empty()) {
        return false;
    }
    MenuItem& menu = Item("RecentSkins");
    OpenRecentClick(menu[0]);
    return true;
}

// The view's picture.

namespace {

// The arrangement with every element in its normal look, as kelvane-render --out writes it: a
// hover or pressed look the pointer left lit is no part of the skin's arrangement.
QImage NormalView(const SkinSession& session) {
    if (!session.Shown().Loaded) {
        return session.View();
    }
    Viewer copy = DrawingCopy(session.Shown());
    HeadlessHost quiet;
    RedrawView(copy, quiet, session.Messages());
    return copy.View;
}

} // namespace

void TKelvaneForm::ExportPictureClick(MenuItem&) {
    Guard([&] {
        const ToolLanguage language = ToolLanguageFor(languageName_);
        // Named after the skin, beside its folder until the person chooses another folder.
        const std::filesystem::path suggested =
            (exportDir_.empty() ? BesideSkin() : exportDir_) / (session_.Place().Name() + ".png");
        const std::optional<std::string> chosen =
            host_.ChooseSaveFile(ToolTextOf(ToolText::ExportTitle, language),
                                 ToolTextOf(ToolText::PngFilter, language), suggested.string());
        if (!chosen) {
            return;
        }
        const std::filesystem::path file = *chosen;
        exportDir_ = file.parent_path();
        const ProtectedFiles inputs = InputFiles();
        if (const std::optional<OutputFailure> failure =
                WritePng(NormalView(session_), file, &inputs)) {
            host_.ShowError(ToolTextOf(ToolText::ExportFailed, language)
                                .arg(QString::fromStdString(file.string()),
                                     OutputFailureReason(*failure, language)));
        }
    });
}

// Comparing two versions, and every look of every window.

void TKelvaneForm::ShownVersionChanged(bool viewChanged) {
    compare_.Update();
    UpdateComparisonItems();
    if (viewChanged) {
        ShowWholeView();
    }
}

void TKelvaneForm::UpdateComparisonItems() {
    const bool loaded = session_.Current().Loaded;
    Item("CompareWith").Enabled = loaded;
    Item("CompareWithPackage").Enabled = loaded;
    Item("CompareWithOpened").Enabled = loaded && session_.Opened().has_value();
    Item("OtherVersion").Enabled = session_.Comparing();
    Item("OtherVersion").SetChecked(session_.OtherShown());
    Item("EndComparison").Enabled = session_.Comparing();
    Item("ContactSheet").Enabled = loaded;
    // Nor is there a picture or a package of a skin that did not load.
    Item("ExportPicture").Enabled = loaded;
    Item("MakePackage").Enabled = loaded;
}

void TKelvaneForm::CompareWithClick(MenuItem&) {
    Guard([&] {
        if (!session_.Current().Loaded) {
            return;
        }
        const ToolLanguage language = ToolLanguageFor(languageName_);
        // Other versions of a skin usually lie beside it.
        if (const std::optional<std::string> path = host_.ChooseFolder(
                EncodeSjis(ToolTextOf(ToolText::ChooseOtherVersion, language)), BesideSkin())) {
            CompareWithPlace(SkinPlace::Folder(*path));
        }
    });
}

void TKelvaneForm::CompareWithPackageClick(MenuItem&) {
    Guard([&] {
        if (!session_.Current().Loaded) {
            return;
        }
        const ToolLanguage language = ToolLanguageFor(languageName_);
        if (const std::optional<std::string> path =
                host_.ChooseOpenFile(ToolTextOf(ToolText::ChooseOtherPackage, language),
                                     ToolTextOf(ToolText::PackageFilter, language), BesideSkin())) {
            CompareWithPlace(SkinPlace::Package(*path));
        }
    });
}

void TKelvaneForm::CompareWithPlace(const SkinPlace& place) {
    const ToolLanguage language = ToolLanguageFor(languageName_);
    const QString name = QString::fromStdString(place.Name());
    // The place as the dialog gave it must be there as what it is.
    if (SkinPlaceOf(place.Path()) != place) {
        host_.ShowError(ToolTextOf(ToolText::CannotCompare, language)
                            .arg(name, ToolTextOf(ToolText::NeitherFolderNorPackage, language)
                                           .arg(QString::fromStdString(place.Path().string()))));
        return;
    }
    if (const std::optional<LoadStop> stop = session_.CompareWith(place, name)) {
        QString why = stop->message.simplified();
        if (!stop->reason.isEmpty()) {
            why += " (" + ReadFaultIn(stop->reasonFault, stop->reason, language) + ")";
        }
        host_.ShowError(ToolTextOf(ToolText::CannotCompare, language).arg(name, why));
    }
}

void TKelvaneForm::CompareWithOpenedClick(MenuItem&) {
    Guard([&] {
        const std::optional<KeptVersion>& opened = session_.Opened();
        if (!session_.Current().Loaded || !opened) {
            return;
        }
        session_.StartComparison(
            KeepVersion(opened->viewer, opened->load),
            ToolTextOf(ToolText::VersionAtOpen, ToolLanguageFor(languageName_)));
    });
}

void TKelvaneForm::OtherVersionClick(MenuItem&) {
    Guard([&] { session_.ExchangeVersions(); });
}

void TKelvaneForm::EndComparisonClick(MenuItem&) {
    Guard([&] { session_.EndComparison(); });
}

void TKelvaneForm::ContactSheetClick(MenuItem&) {
    Guard([&] {
        if (!session_.Current().Loaded) {
            return;
        }
        // Beside the skin folder, not in it, where it would be one more file of the skin.
        const std::optional<std::string> file = host_.ChooseSaveFile(
            ToolTextOf(ToolText::ContactSheetTitle, ToolLanguageFor(languageName_)), "PNG (*.png)",
            session_.Place().Path().string() + "-sheet.png");
        if (!file) {
            return;
        }
        const ToolLanguage language = ToolLanguageFor(languageName_);
        const ProtectedFiles inputs = InputFiles();
        if (const std::optional<OutputFailure> refused = RefusedTarget(*file, &inputs)) {
            host_.ShowError(OutputFailureIn(*file, *refused, language));
            return;
        }
        const ContactSheet sheet =
            MakeContactSheet(session_.Shown(),
                             [language](const SheetPanel& p) { return PanelLabelIn(p, language); });
        if (const std::optional<OutputFailure> failure = WritePng(sheet.image, *file, &inputs)) {
            host_.ShowError(OutputFailureIn(*file, *failure, language));
        }
    });
}
