// What the gallery shows of a loaded skin beyond its findings: the files it is made of, the
// text files that come with it, how many windows it shows, and the thumbnail of its view.
#pragma once

#include "compose/viewer.h"
#include "present/gallery_page.h"
#include "skin/load_pass.h"

#include <QImage>
#include <filesystem>

// The widest thumbnail the index shows; a wider view is shrunk by an integer step.
constexpr int kGalleryThumbWidth = 240;

// Fills the skin's files (those of its folder and its basic_interface folder, with sizes, and
// depths and dimensions where the load read them), its text files (".txt" in its folder,
// decoded as names are, cut at kGalleryTextShown), and, once the view was made, how many
// windows it shows and whether it has optional images of its own.
void AddGalleryContent(GallerySkin& skin, const LoadRecord& record, const Viewer& viewer);

// When the skin last changed as the file system tells it: the package's time, or the newest
// time of the folder and the files in it and in its sub-folders (not deeper). 0: unknown.
int64_t GallerySkinChanged(const std::filesystem::path& skin);

// The part of the view that the shown windows cover, with the key colour and whatever lies
// outside the windows made a neutral grey, shrunk by the smallest integer step that makes it
// at most kGalleryThumbWidth wide; each pixel of it is the average of its step x step block,
// which holds no key colour. The whole view when no window is shown.
QImage GalleryThumbnail(const Viewer& viewer);
