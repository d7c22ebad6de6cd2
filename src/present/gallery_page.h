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

// The site's index.html: a card per skin in the order given, linking to skins/<id>/index.html,
// with a search by name, a filter for skins with problems and a choice of order.
std::string GalleryIndexPage(const std::vector<GallerySkin>& skins);

// A skin's own page (skins/<id>/index.html): its previews, its contact sheet and its findings,
// or why it could not be rendered.
std::string GallerySkinPage(const GallerySkin& skin);
