// The status lines of the author tools in the tools' language: a live reload that failed, a
// comparison under way and the pixel under the pointer in a few words.
#pragma once

#include "authoring/live_reload.h"
#include "authoring/pixel_info.h"
#include "authoring/usage.h"
#include "authoring/version_compare.h"
#include "present/tool_texts.h"
#include "session/skin_session.h"

#include <QString>
#include <vector>

// Why a package or folder could not be read, in a language: the English words as they are,
// which name it by its path; in another, "NAME を読めません: ..." from the words' code.
QString UnreadablePlaceIn(const QString& name, const ReadFault& fault, const QString& words,
                          ToolLanguage language);

// The text of a failure in a language, for the status line: "Live reload failed: ...".
QString QuietFailureText(const QuietFailure& failure, ToolLanguage language);

// Why the last live reload failed, for its status line; empty after one that worked.
QString LiveReloadStatus(const LiveReload& reload, ToolLanguage language);

// The status line of a comparison in the tools' language; empty while none is active.
QString ComparisonStatus(const VersionComparison& comparison, ToolLanguage language);

// The fields in a few words for a narrow status line, in the tools' language: the window, the
// line, the file with the point in it, the colour and the reduced colour ("Main · line 14 ·
// back.bmp 2,1 · #FF0000 → #FF0000"). A window or file name longer than `nameLimit` characters
// loses its middle.
QString PixelInfoShort(const std::vector<PixelField>& fields, ToolLanguage language, int nameLimit);

// The other places that read the pixel under the pointer, for pixel info: "also used by: Items
// line 52, hover look; Main line 9, normal look"; empty without any.
QString AlsoUsedByLine(const Viewer& viewer, const std::vector<UsedRect>& others,
                       ToolLanguage language);
