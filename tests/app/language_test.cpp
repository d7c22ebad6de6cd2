/*
 * Starts the viewer on a temporary program folder whose language.txt each test writes, and checks
 * which texts reach the windows. The made-up texts carry their entry number, so an expected "en25"
 * tells which entry a caption takes. A section of the file becomes a menu item; choosing it sets
 * the texts of the viewer and of a linked magnifier, and its name goes through kelvane.ini to the
 * next start. The tools' own texts are built in and follow the chosen language in English or
 * Japanese.
 */
#include "app/kelvane_form.h"
#include "base/headless_host.h"
#include "lang/language_file.h"
#include "present/tool_texts.h"
#include "support/temp_dir.h"
#include "zoom/zoom_form.h"

#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace {

// A section of 51 texts "<prefix>0" .. "<prefix>50".
std::string Section(const std::string& name, const std::string& prefix, int count = 51) {
    // The default count reaches entry 50, the one the load-failed message takes. A smaller count
    // makes a section that ends too early.
    std::string s = "#" + name + "\r\n";
    for (int i = 0; i < count; ++i) {
        s += prefix + std::to_string(i) + "\r\n";
    }
    return s;
}

// The folder and the host are declared before the forms, so they are destroyed after the forms
// that use them.
struct Program {
    TempDir dir;
    HeadlessHost host;
    std::unique_ptr<TKelvaneForm> form;
    std::unique_ptr<TZoomForm> zoom;

    explicit Program(const std::string& language, const std::string& settings = "") {
        // Both files must be there before the form is built, because its constructor reads them.
        dir.Write("language.txt", language);
        if (!settings.empty()) {
            dir.Write("kelvane.ini", settings);
        }
        form = std::make_unique<TKelvaneForm>(host, dir.path(), dir / "kelvane.ini");
        // The magnifier needs the form's settings path and view, so it comes second and is linked
        // last. A language applied at start therefore cannot reach it.
        zoom = std::make_unique<TZoomForm>(host, form->SettingsFile(), form->Session().View());
        form->ZoomForm = zoom.get();
    }
};

} // namespace

TEST(LanguageFile, ParsesSectionsAndEntries) {
    const LanguageFile f =
        ParseLanguageFile({"before", "#A1", "",  "x", "y", "z",  "#A", "0",  "1",  "2",   "3", "4",
                           "5",      "6",   "7", "8", "9", "10", "11", "12", "  ", "#A ", "t"});
    // Names are kept exactly, the final blank included, so "A" and "A " are two sections.
    EXPECT_EQ(f.Sections, (std::vector<AnsiString>{"A1", "A", "A "}));
    // Lines before the first "#" belong to a section called "non".
    EXPECT_EQ(LanguageText(f, "non", 0), "before");
    // Empty lines are not counted; a line of blanks is a text.
    EXPECT_EQ(LanguageText(f, "A", 3), "3");
    EXPECT_EQ(LanguageText(f, "A", 13), "  ");
    // Section A1 entry 2 and section A entry 12 share the key A12: the later line wins.
    EXPECT_EQ(LanguageText(f, "A1", 2), "12");
    // The same clash as above: entry 0 of A1 and entry 10 of A both make the key A10, so "x" gives
    // way to "10".
    EXPECT_EQ(LanguageText(f, "A1", 0), "10");
    EXPECT_EQ(LanguageText(f, "A ", 0), "t");
    // An entry that does not exist reads as empty and is no error.
    EXPECT_EQ(LanguageText(f, "A", 99), "");
}

TEST(Language, MenuItemsAndEnglishAppliedAtStart) {
    Program p(Section("English", "en") + Section("Deutsch", "de"));
    MenuItem& o1 = p.form->Item("O1");
    // Four items and a separator come first, then the languages in the order of the file, at 5 and
    // 6.
    ASSERT_EQ(o1.Count(), 7u);
    EXPECT_TRUE(o1[4].IsSeparator());
    EXPECT_EQ(o1[5].Caption, "English");
    EXPECT_EQ(o1[6].Caption, "Deutsch");
    // No settings were written, so English is the language taken by default.
    EXPECT_TRUE(o1[5].Checked());
    EXPECT_EQ(p.form->LanguageName(), "English");
    EXPECT_EQ(p.form->Label1.Caption, "en0");
    // Entry 0 serves both the label and the application's title.
    EXPECT_EQ(p.form->ApplicationTitle, "en0");
    EXPECT_EQ(p.form->Item("File1").Caption, "en1");
    EXPECT_EQ(p.form->Item("N14").Caption, "en25");
    EXPECT_EQ(p.form->Session().Messages()[kMsgChooseSkinFolder], "en34");
    EXPECT_EQ(p.form->Session().Messages()[kMsgLoadFailed], "en50");
    // The magnifier did not exist while the language was restored.
    EXPECT_NE(p.zoom->Caption, "en26");
}

TEST(Language, ChoosingALanguageSwitchesBothWindows) {
    // The German section stops at entry 39, so the magnifier's texts are there but entry 50 is
    // missing.
    Program p(Section("English", "en") + Section("Deutsch", "de", 40));
    MenuItem& o1 = p.form->Item("O1");
    o1[6].Click();
    EXPECT_TRUE(o1[6].Checked());
    EXPECT_FALSE(o1[5].Checked());
    EXPECT_EQ(p.form->LanguageName(), "Deutsch");
    EXPECT_EQ(p.zoom->Caption, "de26");
    EXPECT_EQ(p.zoom->Item("Close1").Caption, "de29");
    EXPECT_EQ(p.zoom->Item("N4").Caption, "de33");
    // Entries the section lacks become empty.
    EXPECT_EQ(p.form->Session().Messages()[kMsgLoadFailed], "");
}

TEST(Language, MagnifierCommandReappliesTheLanguage) {
    Program p(Section("English", "en"));
    // No skin is opened here, so the test enables the command itself.
    p.form->Item("Z1").Enabled = true;
    p.form->Item("Z1").Click();
    // The magnifier was built too late for the language applied at start; this command has to
    // bring it the texts.
    EXPECT_EQ(p.zoom->Caption, "en26");
    EXPECT_TRUE(p.zoom->Visible());
}

TEST(Language, UnknownStoredLanguageKeepsBuiltInTextsAndIsWrittenBack) {
    Program p(Section("English", "en"), "[Main]\r\nLanguage=Klingon\r\n");
    // The stored name is kept although no section has it, no item is checked and the texts stay as
    // built in.
    EXPECT_EQ(p.form->LanguageName(), "Klingon");
    EXPECT_EQ(p.form->Label1.Caption, "Mirelda");
    EXPECT_FALSE(p.form->Item("O1")[5].Checked());
    // Closing writes the settings. The unknown name must survive this and not turn into the
    // default.
    p.form->FormClose();
    EXPECT_NE(ReadAll(p.dir / "kelvane.ini").find("Language=Klingon\r\n"), std::string::npos);
}

TEST(Language, ATrailingBlankNamesAnotherLanguage) {
    Program p(Section("English ", "en"));
    EXPECT_EQ(p.form->Item("O1")[5].Caption, "English ");
    // The default name has no final blank, so it matches no section here and the built-in label
    // stays.
    EXPECT_EQ(p.form->LanguageName(), "English");
    EXPECT_EQ(p.form->Label1.Caption, "Mirelda");
}

TEST(Language, TheChosenLanguageReturnsAtTheNextStart) {
    const std::string file = Section("English", "en") + Section("Deutsch", "de");
    // This program stays alive to the end of the test, because its TempDir holds the folder the
    // second start reads.
    Program first(file);
    first.form->Item("O1")[6].Click();
    // The choice is stored on closing; the second start learns of it only through the settings
    // file.
    first.form->FormClose();
    // A second start on the same program folder.
    HeadlessHost host;
    TKelvaneForm again(host, first.dir.path(), first.dir / "kelvane.ini");
    EXPECT_EQ(again.LanguageName(), "Deutsch");
    EXPECT_EQ(again.Item("File1").Caption, "de1");
    EXPECT_TRUE(again.Item("O1")[6].Checked());
}

TEST(Language, TheToolsMenuFollowsTheChosenLanguage) {
    // After the viewer's own menus, in English for any language but Japanese.
    Program p(Section("English", "en") + Section("Japanese", "ja"));
    MenuItem& bar = p.form->MainMenu();
    // The tools come last on the bar, after S1, so the places of the viewer's own menus do not
    // shift.
    ASSERT_EQ(bar[bar.Count() - 1].Name(), "Tools1");
    EXPECT_EQ(bar[bar.Count() - 2].Name(), "S1");
    // The made-up section has no such text: these captions come from the program, not from
    // language.txt.
    EXPECT_EQ(p.form->Item("Tools1").Caption, "&Tools");
    EXPECT_EQ(p.form->Item("Report1").Caption, "Hand-out &report");
    p.form->Item("O1")[6].Click();
    EXPECT_EQ(p.form->Item("Tools1").Caption, Sjis(u8"ツール(&T)"));
    EXPECT_EQ(p.form->Item("LiveReload").Caption, Sjis(u8"自動再読込(&L)"));
    // Without language.txt the built-in texts are Japanese, and so are the tools'.
    TempDir dir;
    HeadlessHost host;
    TKelvaneForm builtIn(host, dir.path(), dir / "kelvane.ini");
    EXPECT_EQ(builtIn.Item("PixelInfo").Caption, Sjis(u8"ピクセル情報(&P)"));
}

TEST(Language, EveryToolItemHasACaptionAndEachSwitchTellsTheToolsTexts) {
    Program p(Section("English", "en") + Section("Japanese", "ja"));
    const MenuItem& tools = p.form->Item("Tools1");
    ASSERT_GE(tools.Count(), 4u);
    EXPECT_EQ(tools[3].Name(), "ExportPicture");
    EXPECT_EQ(tools[3].Shortcut, "Ctrl+Shift+E");
    EXPECT_EQ(tools[3].Caption, "&Export picture...");
    // Each item of the menu is reached by a letter of its own, in either language.
    std::set<QChar> english;
    for (size_t i = 0; i < tools.Count(); ++i) {
        const QString caption = DecodeSjis(tools[i].Caption);
        if (tools[i].Caption != "-") {
            const qsizetype amp = caption.indexOf('&');
            ASSERT_NE(amp, -1) << tools[i].Name();
            // The insert fails when the letter is already taken. Lower case makes "&E" and "&e"
            // count as the same key.
            EXPECT_TRUE(english.insert(caption[amp + 1].toLower()).second) << tools[i].Name();
        }
    }
    // Cleared so that an announcement made at start cannot satisfy the check at the end.
    p.host.stateChanges.clear();
    p.form->Item("O1")[6].Click();
    std::set<QChar> japanese;
    for (size_t i = 0; i < tools.Count(); ++i) {
        if (tools[i].Caption == "-") {
            continue;
        }
        // Japanese captions carry their letter in brackets after the text, as in "(&T)", so it is
        // taken from there.
        const QRegularExpressionMatch m =
            QRegularExpression("\\(&([A-Z])\\)").match(DecodeSjis(tools[i].Caption));
        ASSERT_TRUE(m.hasMatch()) << tools[i].Name();
        EXPECT_TRUE(japanese.insert(m.captured(1)[0]).second) << tools[i].Name();
    }
    EXPECT_NE(std::find(p.host.stateChanges.begin(), p.host.stateChanges.end(), Aspect::ToolTexts),
              p.host.stateChanges.end());
}

TEST(ToolTexts, EveryTextHasBothLanguagesAndTheSummaryFollows) {
    for (int i = 0; i < int(ToolText::Count); ++i) {
        const auto text = ToolText(i);
        EXPECT_FALSE(ToolTextOf(text, ToolLanguage::English).isEmpty()) << i;
        EXPECT_FALSE(ToolTextOf(text, ToolLanguage::Japanese).isEmpty()) << i;
        // The same values fill both.
        for (const QString number : {"%1", "%2", "%3"}) {
            // A placeholder in only one language would lose a value in the other or leave a bare
            // "%1" in it.
            EXPECT_EQ(ToolTextOf(text, ToolLanguage::English).contains(number),
                      ToolTextOf(text, ToolLanguage::Japanese).contains(number))
                << i << " " << number.toStdString();
        }
    }
    std::vector<Finding> findings(3);
    // The third finding keeps its default file, which counts as the second of the two files.
    findings[0].file = "a.bmp";
    findings[1].file = "a.bmp";
    EXPECT_EQ(ReportSummaryIn(findings, ToolLanguage::English), "3 problems in 2 files");
    EXPECT_EQ(ReportSummaryIn(findings, ToolLanguage::Japanese),
              QString::fromUtf8(u8"3 件の問題（2 ファイル）"));
    // An empty list has a sentence of its own, not a count of 0.
    EXPECT_EQ(ReportSummaryIn({}, ToolLanguage::English), "No problems");
    EXPECT_EQ(ReportSummaryIn({}, ToolLanguage::Japanese), QString::fromUtf8(u8"問題はありません"));
}
