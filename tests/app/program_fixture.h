// A program folder with a small layout description and a skin folder of real BMP files,
// driven through the main form with the headless host.
#pragma once

#include "app/kelvane_form.h"
#include "base/headless_host.h"
#include "support/bmp_writer.h"
#include "support/temp_dir.h"
#include "zoom/zoom_form.h"

#include <memory>
#include <string>

// Colours that quantisation keeps as they are.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey = 0x848284;

// Two windows: "Main" (20 x 10, a red back with a blue button that has a green hover look),
// shown by the first preset at 5,6; "Other" (10 x 10, a palette fill), shown by the second
// preset at 0,0.
inline const char* kFixtureLayout = "//Test Layout\r\n"
                                    "-A\r\n"
                                    "back,20,10\r\n"
                                    "btn,6,4\r\n"
                                    "btn_hover,6,4\r\n"
                                    "-B\r\n"
                                    "chip,32,8\r\n"
                                    "-C\r\n"
                                    "logo,4,4\r\n"
                                    ".Main=20,10,5,6,1\r\n"
                                    ".Other=10,10,0,0,2\r\n"
                                    "@chip\r\n"
                                    "*Main\r\n"
                                    "back,0,0,0,NONFILE,NONFILE,\r\n"
                                    "btn,2,2,0,btn_hover,NONFILE,\r\n"
                                    "*Other\r\n"
                                    "NONFILE,0,0,5,3,NONFILE,10,10,\r\n";

inline BmpFormat Depth(int bitsPerPixel) {
    BmpFormat format;
    format.bitsPerPixel = bitsPerPixel;
    return format;
}

struct ProgramFixture {
    TempDir dir;
    HeadlessHost host;
    std::unique_ptr<TKelvaneForm> form;
    std::unique_ptr<TZoomForm> zoom;

    std::filesystem::path Program() const { return dir / "program"; }
    std::filesystem::path Skin() const { return dir / "skins" / "Blue"; }

    explicit ProgramFixture(const std::string& layout = kFixtureLayout) {
        dir.Write("program/setting.txt", layout);
        WriteBmp(Program() / "img" / "logo.bmp", Solid(4, 4, kWhite));
        WriteBmp(Skin() / "back.bmp", Solid(20, 10, kRed), Depth(24));
        WriteBmp(Skin() / "btn.bmp", Solid(6, 4, kBlue), Depth(8));
        WriteBmp(Skin() / "btn_hover.bmp", Solid(6, 4, kGreen), Depth(8));
        // Palette cell 3 is grey, every other cell white.
        QImage chip = Solid(32, 8, kWhite);
        for (int y = 0; y < 4; ++y) {
            for (int x = 12; x < 16; ++x) {
                chip.setPixel(x, y, 0xFF000000u | kGrey);
            }
        }
        WriteBmp(Skin() / "basic_interface" / "chip.bmp", chip, Depth(24));
    }

    void Start() {
        form = std::make_unique<TKelvaneForm>(host, Program(), Program() / "kelvane.ini");
        const SkinSession& session = form->Session();
        zoom = std::make_unique<TZoomForm>(
            host, form->SettingsFile(), [&session]() -> const QImage& { return session.View(); });
        form->ZoomForm = zoom.get();
    }

    // Chooses the skin folder with Open, as a person would.
    void Open(const std::filesystem::path& folder) {
        host.folders.push_back(folder.string());
        form->Item("Open1").Click();
    }

    static QImage Solid(int w, int h, uint32_t pixel) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(0xFF000000u | pixel);
        return img;
    }
};
