// Qt's own texts (the titles and buttons of the standard dialogs and message boxes) in the tools'
// language, from the translations Qt ships (Debian's qt6-translations-l10n); English is Qt's
// own.
#pragma once

#include "present/tool_texts.h"

#include <QTranslator>
#include <memory>

class QtTranslations {
public:
    // Installs Qt's Japanese texts for Japanese and takes them away for English; false when Qt's
    // translations are not installed.
    bool Follow(ToolLanguage language);
    ~QtTranslations();

private:
    std::unique_ptr<QTranslator> japanese_;
};
