// kelvane-render --gallery: a static site of every skin of a folder. The parent finds the skins,
// decides which changed, and runs one child process of its own program per skin
// (--gallery-skin), so that a skin that crashes or hangs its child costs only its own page.
#pragma once

#include "base/headless_host.h"
#include "session/session.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct GalleryRun {
    std::filesystem::path skinsDir, siteDir, programDir;
    // Children at a time.
    int jobs = 1;
    // Only the skins of share `shard` of `shards` (1-based); 0: all of them.
    int shard = 0, shards = 0;
    // Only index.html, from what the site holds.
    bool indexOnly = false;
    // The options each child gets, as given: they change what it draws.
    std::vector<std::string> passOn;
    // The background picture, whose bytes count as an option.
    std::optional<std::string> background;
    // The program run on the arguments of one skin (--gallery-skin ...), in a child forked from
    // the gallery: it starts with what the gallery has set up, and gives its exit status.
    std::function<int(std::vector<std::string>)> child;
};

// Builds or brings up to date the site; prints `gallery: N skins, ...` at the end. 0 when every
// skin was rendered, 1 when some could not be, 2 when the folders cannot be used.
int RunGallery(const GalleryRun& run);

// "K/N" with 1 <= K <= N.
std::optional<std::pair<int, int>> ParseShard(const std::string& text);

struct GallerySkinRequest {
    // The skin: a folder or a package.
    std::string skin;
    // Its folder of the site, which is there already.
    std::filesystem::path out;
    // The stamp that its summary keeps once everything is written.
    std::string stamp;
    std::optional<std::string> background;
    int nearDistance = 0;
    // Whether its page offers it for download: the package itself, or a folder's hand-out zip.
    bool downloads = true;
};

// The child's work, on a session set up with the options: loads the skin once and writes its
// pictures, sheet, report, page and, last, its summary. 0 when rendered, 1 when it could not be
// loaded (its page says why), 2 when a file could not be written (said on standard error).
int RenderGallerySkin(SkinSession& session, HeadlessHost& host, const GallerySkinRequest& request);
