// The tools' texts in both languages: what is counted and described reads the same in each.
#include "compose/compositor.h"
#include "present/report_format.h"
#include "present/tool_texts.h"

#include <gtest/gtest.h>

namespace {

QString Japanese(const char8_t* text) {
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

} // namespace

TEST(ToolTexts, TheChangesBetweenVersionsAreCountedInEitherLanguage) {
    VersionChanges none;
    VersionChanges viewOnly;
    viewOnly.view.count = 7;
    VersionChanges both;
    both.windows.resize(2);
    both.windows[0].pixels.count = 30;
    both.windows[1].pixels.count = 10;
    both.files.resize(1);
    struct Case {
        const VersionChanges& changes;
        const char* english;
        const char8_t* japanese;
    };
    const Case cases[] = {
        {none, "No changes", u8"変化はありません"},
        {viewOnly, "the view changed, 7 pixels", u8"表示が変化（7 ピクセル）"},
        {both, "2 windows changed, 40 pixels; 1 file changed",
         u8"2 個のウィンドウが変化（40 ピクセル）、1 個のファイルが変化"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChangesSummaryIn(c.changes, ToolLanguage::English), c.english);
        EXPECT_EQ(ChangesSummaryIn(c.changes, ToolLanguage::Japanese), Japanese(c.japanese));
    }
}

TEST(ToolTexts, EveryKindOfFindingHasJapaneseDetailsAndEnglishAsTheReportHasThem) {
    Finding f;
    f.reason = "a reason";
    f.message = "a message";
    f.names = {"A.bmp"};
    f.file = "a.bmp";
    f.list = "A";
    for (int kind = 0; kind <= int(FindingKind::CutShort); ++kind) {
        f.kind = FindingKind(kind);
        SCOPED_TRACE(KindName(f.kind));
        EXPECT_EQ(FindingDetailsIn(f, ToolLanguage::English), FindingDetails(f));
        const QString japanese = FindingDetailsIn(f, ToolLanguage::Japanese);
        EXPECT_FALSE(japanese.isEmpty());
        // Only the viewer's own messages, already in the chosen language, are the same.
        if (f.kind != FindingKind::Img && f.kind != FindingKind::Layout) {
            EXPECT_NE(japanese, FindingDetails(f));
        }
    }
}

TEST(ToolTexts, AContactSheetPanelIsLabelledInEitherLanguage) {
    SheetPanel normal;
    normal.windowName = "Main";
    SheetPanel hover = normal;
    hover.element = 1;
    hover.line = 14;
    hover.look = kLookHover;
    SheetPanel pressed = hover;
    pressed.look = kLookPressed;
    EXPECT_EQ(PanelLabelIn(normal, ToolLanguage::English), "Main: normal");
    EXPECT_EQ(PanelLabelIn(hover, ToolLanguage::English), "Main: line 14, hover");
    EXPECT_EQ(PanelLabelIn(normal, ToolLanguage::Japanese), Japanese(u8"Main: 通常"));
    EXPECT_EQ(PanelLabelIn(hover, ToolLanguage::Japanese), Japanese(u8"Main: 14 行目、ホバー"));
    EXPECT_EQ(PanelLabelIn(pressed, ToolLanguage::Japanese), Japanese(u8"Main: 14 行目、押下"));
}
