/*
 * Builds the main form on a headless host over a fresh temporary folder and checks what a start
 * takes from setting.txt, language.txt and kelvane.ini, and what closing writes back. The input
 * files must lie in the folder before the form is made, as its constructor reads them. The host
 * records messages and the request to close, which the tests then look at. Where the magnifier's
 * values matter, ZoomForm is set before FormClose.
 */
#include "app/kelvane_form.h"
#include "base/headless_host.h"
#include "support/temp_dir.h"
#include "zoom/zoom_form.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Names(MenuItem& parent) {
    std::vector<std::string> names;
    for (size_t i = 0; i < parent.Count(); ++i) {
        // An item without a name is told by its caption, so that it still shows up in the expected
        // list.
        names.push_back(parent[i].Name().empty() ? parent[i].Caption : parent[i].Name());
    }
    return names;
}

// The value of a key of section Main in the settings file, or "" when it is missing.
std::string MainValue(const std::filesystem::path& ini, const std::string& key) {
    const std::string text = ReadAll(ini);
    // The line break in front keeps "Top=" from being found inside "ZTop=". The first line of the
    // file can never match, but that is the section head.
    const size_t at = text.find("\r\n" + key + "=");
    if (at == std::string::npos) {
        return "";
    }
    // Three more than the key: two for the line break and one for "=". For ZTop the value begins
    // seven characters after the match.
    const size_t begin = at + key.size() + 3;
    // With no line break after the value, find gives npos and substr takes the rest of the text.
    return text.substr(begin, text.find("\r\n", begin) - begin);
}

} // namespace

TEST(Startup, CaptionComesFromTheFirstLineOfTheLayoutDescription) {
    struct Case {
        std::optional<std::string> setting;
        QString caption;
    };
    const Case cases[] = {
        {std::nullopt, "Kelvane NotFound Setting.txt!"},
        {"//My Title\r\n-A\r\n", "My Title"},
        {"x\n", ""},
        {"//\xB4\xD7\xB0\n", QString::fromUtf8(u8"ｴﾗｰ")},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // Without a value no file is written at all: a missing description still starts with a
        // notice as the caption, while an empty one stops the start.
        if (c.setting) {
            dir.Write("setting.txt", *c.setting);
        }
        HeadlessHost host;
        TKelvaneForm form(host, dir.path(), dir / "kelvane.ini");
        // The title comes without its two slashes, and a line shorter than those gives an empty
        // caption. The last case holds one-byte Shift-JIS katakana, so the bytes must be decoded.
        EXPECT_EQ(form.Caption, c.caption);
    }
}

TEST(Startup, AnEmptyLayoutDescriptionStopsTheStart) {
    TempDir dir;
    dir.Write("setting.txt", "");
    HeadlessHost host;
    EXPECT_THROW(TKelvaneForm(host, dir.path(), dir / "kelvane.ini"), StartupError);
}

TEST(Startup, AnEmptyLayoutDescriptionIsSaidInTheLanguageTheProgramWouldStartIn) {
    struct Case {
        const char* what;
        bool languageFile;
        const char* settings;
        const char8_t* said; // SETTING stands for setting.txt's path
    };
    const Case cases[] = {
        {"built-in texts", false, nullptr,
         u8"SETTING には行がありません。最初の行はレイアウトの説明のタイトルです。"},
        {"language.txt", true, nullptr,
         u8"SETTING holds no line: the first line must be the title of the layout description."},
        {"Japanese chosen", true, "[Main]\r\nLanguage=Japanese\r\n",
         u8"SETTING には行がありません。最初の行はレイアウトの説明のタイトルです。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::filesystem::path setting = dir.Write("setting.txt", "");
        if (c.languageFile) {
            // Only a section head: the file's presence makes English the starting language, and
            // the English sentence cannot have come out of the file.
            dir.Write("language.txt", "[English]\r\n");
        }
        if (c.settings) {
            dir.Write("kelvane.ini", c.settings);
        }
        HeadlessHost host;
        try {
            TKelvaneForm form(host, dir.path(), dir / "kelvane.ini");
            // Reached only when the constructor did not throw; without it a start that succeeds
            // would pass the test unnoticed.
            ADD_FAILURE() << "started";
        } catch (const StartupError& e) {
            // The folder differs from run to run, so its path is put into the expected sentence
            // here.
            EXPECT_EQ(StartupErrorText(e),
                      QString::fromUtf8(reinterpret_cast<const char*>(c.said))
                          .replace("SETTING", QString::fromStdString(setting.string())));
        }
    }
}

TEST(Startup, DefaultsWithoutSettingsFile) {
    TempDir dir;
    HeadlessHost host;
    TKelvaneForm form(host, dir.path(), dir / "kelvane.ini");
    EXPECT_EQ(form.Left, 20);
    EXPECT_EQ(form.Top, 20);
    EXPECT_EQ(form.ClientWidth, 848);
    EXPECT_EQ(form.ClientHeight, 564);
    EXPECT_EQ(form.Label1.Left, 745);
    EXPECT_EQ(form.Label1.Top, 552);
    EXPECT_EQ(form.Label2.Left, 745);
    EXPECT_EQ(form.Label2.Top, 528);
    EXPECT_EQ(form.OpenDir1(), "C:\\Program Files\\Halvorn\\Duskmere\\skin");
    EXPECT_EQ(form.OpenDir2(), "C:\\My Documents");
    EXPECT_FALSE(form.Item("M2").Checked());
    EXPECT_FALSE(form.Item("N256C1").Checked());
    EXPECT_TRUE(form.Item("N4").Checked());
    EXPECT_EQ(form.LanguageName(), "Japanese");
    EXPECT_EQ(Names(form.Item("O1")), (std::vector<std::string>{"H1", "N256C1", "M2", "H2"}));
    EXPECT_FALSE(form.FormCanResize());
    EXPECT_EQ(form.Session().Shown().BackBitmap.size(), QSize(848, 564));
    // No skin has been opened yet, and these items stay disabled until then.
    for (const char* disabled : {"H1", "M2", "Z1", "R1", "Show1", "S1"}) {
        EXPECT_FALSE(form.Item(disabled).Enabled) << disabled;
    }
}

TEST(Startup, ClientSizeFromSettingsPlacesTheLabels) {
    TempDir dir;
    dir.Write("kelvane.ini", "[Main]\r\nWidth=1000\r\nHeight=700\r\nText=1\r\n");
    HeadlessHost host;
    TKelvaneForm form(host, dir.path(), dir / "kelvane.ini");
    EXPECT_EQ(form.ClientWidth, 1000);
    EXPECT_EQ(form.ClientHeight, 700);
    // The labels keep their distance from the right and bottom edges: 848 - 745 = 103 gives 1000 -
    // 103 = 897, and 12 and 36 from the bottom give 688 and 664.
    EXPECT_EQ(form.Label1.Left, 897);
    EXPECT_EQ(form.Label1.Top, 688);
    EXPECT_EQ(form.Label2.Left, 897);
    EXPECT_EQ(form.Label2.Top, 664);
    EXPECT_EQ(form.Session().View().size(), QSize(1000, 700));
    EXPECT_EQ(form.Session().Shown().BackBitmap.size(), QSize(1000, 700));
    // Both follow from Text=1 in the settings; without a settings file M2 starts unchecked.
    EXPECT_TRUE(form.Item("M2").Checked());
    EXPECT_TRUE(form.Session().Shown().OptionalShown);
}

TEST(Startup, AbsurdClientSizesFallBackToTheDefaults) {
    TempDir dir;
    // One side far too large and one negative, so that both ends of the range are tried.
    dir.Write("kelvane.ini", "[Main]\r\nWidth=900000\r\nHeight=-4\r\n");
    HeadlessHost host;
    TKelvaneForm form(host, dir.path(), dir / "kelvane.ini");
    EXPECT_EQ(form.ClientWidth, 848);
    EXPECT_EQ(form.ClientHeight, 564);
}

TEST(Closing, WritesTheMainKeysInOrder) {
    TempDir dir;
    HeadlessHost host;
    TKelvaneForm form(host, dir.path(), dir / "kelvane.ini");
    TZoomForm zoom(host, form.SettingsFile(), form.Session().View());
    // The Z keys written below are the magnifier's. No OuterSizeFor is set here, so its size goes
    // out as the bare client area, 371 x 282.
    form.ZoomForm = &zoom;
    form.Left = 5;
    form.Top = -3;
    form.FormClose();
    EXPECT_EQ(ReadAll(dir / "kelvane.ini"),
              "[Main]\r\nTop=-3\r\nLeft=5\r\nWidth=848\r\nHeight=564\r\n"
              "OpenDir1=C:\\Program Files\\Halvorn\\Duskmere\\skin\r\nOpenDir2=C:\\My Documents\r\n"
              "Text=0\r\nCheck=0\r\nZTop=368\r\nZLeft=194\r\nZWidth=371\r\nZHeight=282\r\n"
              "Language=Japanese\r\n");
    EXPECT_TRUE(host.events.empty());
}

TEST(Closing, WritesBackTheMagnifiersStoredPlaceWhenItWasNeverShown) {
    struct Case {
        const char* settings;
        const char* top;
        const char* left;
        const char* width;
        const char* height;
    };
    // The shell's frame and menu bar add 10 x 40 pixels to the designed client area 371 x 282.
    const Case cases[] = {
        {"[Main]\r\nZTop=11\r\nZLeft=-22\r\nZWidth=333\r\nZHeight=244\r\n", "11", "-22", "333",
         "244"},
        {"", "368", "194", "381", "322"},
        {"[Main]\r\nZWidth=500\r\n", "368", "194", "500", "322"},
        {"[Main]\r\nZTop=7\r\nZHeight=90\r\n", "7", "194", "381", "90"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        TempDir dir;
        if (*c.settings) {
            dir.Write("kelvane.ini", c.settings);
        }
        HeadlessHost host;
        TKelvaneForm form(host, dir.path(), dir / "kelvane.ini");
        TZoomForm zoom(host, form.SettingsFile(), form.Session().View());
        // Must be set before the close, which asks for the outer size: 371 + 10 = 381 and 282 + 40
        // = 322. A stored width or height is written back as it was, with nothing added.
        zoom.OuterSizeFor = [](QSize client) { return client + QSize(10, 40); };
        form.ZoomForm = &zoom;
        form.FormClose();
        EXPECT_EQ(MainValue(dir / "kelvane.ini", "ZTop"), c.top);
        EXPECT_EQ(MainValue(dir / "kelvane.ini", "ZLeft"), c.left);
        EXPECT_EQ(MainValue(dir / "kelvane.ini", "ZWidth"), c.width);
        EXPECT_EQ(MainValue(dir / "kelvane.ini", "ZHeight"), c.height);
    }
}

TEST(Closing, AFailedWriteIsReported) {
    TempDir dir;
    HeadlessHost host;
    // The folder is not there and closing does not make it, so the write must fail; that shows as
    // a message, not as an exception.
    TKelvaneForm form(host, dir.path(), dir / "no-such-folder" / "kelvane.ini");
    form.FormClose();
    EXPECT_EQ(host.Texts(), std::vector<AnsiString>{"ini Write Error"});
}

TEST(Closing, ExitClosesTheMainWindow) {
    TempDir dir;
    HeadlessHost host;
    TKelvaneForm form(host, dir.path(), dir / "kelvane.ini");
    form.Item("Exit1").Click();
    EXPECT_TRUE(host.closeRequested);
}

TEST(Startup, AViewTooLargeToHoldFallsBackToTheDefaultSize) {
    TempDir dir;
    // Neither side is as absurd as 900000, but together they make 67,108,864 pixels; both sides
    // then go back to their defaults.
    dir.Write("kelvane.ini", "[Main]\r\nWidth=8192\r\nHeight=8192\r\n");
    HeadlessHost host;
    TKelvaneForm form(host, dir.path(), dir / "kelvane.ini");
    EXPECT_EQ(form.ClientWidth, 848);
    EXPECT_EQ(form.ClientHeight, 564);
}

TEST(Startup, AFolderNamedLikeTheLayoutDescriptionIsNoDescription) {
    TempDir dir;
    // The names exist but are folders, so a mere test for existence would take them for files.
    // Both must count as missing: the notice as caption, and the built-in language.
    std::filesystem::create_directories(dir / "setting.txt");
    std::filesystem::create_directories(dir / "language.txt");
    HeadlessHost host;
    TKelvaneForm form(host, dir.path(), dir / "kelvane.ini");
    EXPECT_EQ(form.Caption, "Kelvane NotFound Setting.txt!");
    EXPECT_EQ(form.LanguageName(), "Japanese");
}
