// The gallery of many skins as static pages: an index with a card per skin and a page of each
// skin with its pictures and its findings, and the small summary of each skin that a later run
// builds the index from. Pure functions from data to text; nothing here reads or writes files.
#pragma once

#include "authoring/finding.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One row of a skin page's findings table.
struct GalleryFinding {
    std::string kind;
    QString file; // empty for a finding about no file
    int32_t line = 0;
    QString details;

    bool operator==(const GalleryFinding&) const = default;
};

// One file of a skin's folder or its basic_interface folder.
struct GalleryFile {
    // Relative to the skin folder, as people read it ("basic_interface/a.bmp").
    QString name;
    // -1 when it could not be read.
    int64_t bytes = -1;
    // From its header where the load read it as a bitmap; 0 otherwise.
    int depth = 0;
    int width = 0;
    int height = 0;

    bool operator==(const GalleryFile&) const = default;
};

// How much of a text file that comes with a skin its page shows, in characters.
constexpr qsizetype kGalleryTextShown = 16 * 1024;

// A text file that comes with a skin (a readme), as its page shows it.
struct GalleryText {
    QString name;
    QString text;
    // Whether the text was cut short.
    bool cut = false;

    bool operator==(const GalleryText&) const = default;
};

// One skin of a gallery, as its card, its page and its summary.json tell it.
struct GallerySkin {
    // Its folder under skins/ of the site: a safe name, never the skin's own.
    std::string id;
    // The name of its folder or package as bytes, which orders the skins, and as people read it.
    std::string nameBytes;
    QString name;
    // Whether its pictures, sheet and report were made.
    bool rendered = false;
    // Why it could not be rendered, and what kelvane-render said on standard error then.
    QString failure;
    QString log;
    // The report's summary ("No problems", "4 problems in 3 files") and its findings.
    QString summary;
    std::vector<GalleryFinding> findings;
    // What it is made of, and the text files that come with it.
    std::vector<GalleryFile> files;
    std::vector<GalleryText> texts;
    // The windows its view shows, and whether it has optional images of its own.
    int windows = 0;
    bool optional = false;
    // When it last changed, in seconds since 1970; 0: unknown.
    int64_t changed = 0;
    // The file in its folder of the site to download it from, and its size; empty when there
    // is none.
    std::string download;
    int64_t downloadBytes = 0;
    // What it was rendered from (a hash of its files, the program's files and the options);
    // empty when no later run may take it as it is.
    std::string stamp;

    bool operator==(const GallerySkin&) const = default;
};

// The report's findings as table rows: the kind's name, the file, the line and the details as
// the report's text gives them.
std::vector<GalleryFinding> GalleryFindings(const std::vector<Finding>& findings);

// What a skin's card says: "No problems", "1 problem", "12 problems" or "Could not be rendered".
QString CardStatus(const GallerySkin& skin);

// The text with &, <, >, " and ' written as character references, in UTF-8.
std::string HtmlEscape(const QString& text);

// The JSON of summary.json, and the skin read back from it; nothing when the text is not such a
// summary.
std::string GallerySkinJson(const GallerySkin& skin);
std::optional<GallerySkin> ReadGallerySkinJson(std::string_view text);

// The site's site.json: the schema's name and version and, for every skin in the order given,
// what its card and the index's search use.
std::string GallerySiteJson(const std::vector<GallerySkin>& skins);

// The site's index.html: a card per skin in the order given, linking to skins/<id>/index.html,
// with a search by words and by what the skins are made of, a filter for skins with problems,
// a choice of order and a link to a random skin, all kept in the page's address. It holds the
// skins of site.json itself: a page opened from the disk may not read a file beside it.
std::string GalleryIndexPage(const std::vector<GallerySkin>& skins);

// A skin's own page (skins/<id>/index.html) in the order its author reads it: a summary line,
// its findings, its views and its contact sheet (each linking to its picture at full size), the
// text files that come with it and the list of its files; or why it could not be rendered.
std::string GallerySkinPage(const GallerySkin& skin);
