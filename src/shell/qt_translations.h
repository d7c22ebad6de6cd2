// Qt's own texts (the titles and buttons of the standard dialogs and message boxes) in the tools'
// language, from the translations Qt ships (Debian's qt6-translations-l10n); English is Qt's
// own.
#pragma once

#include "present/tool_texts.h"

#include <QTranslator>
#include <memory>

class QtTranslations {
public:
    // Installs Qt's Japanese texts for Japanese and takes them away for English. Without Qt's
    // translations installed, Qt's texts stay English.
    void Follow(ToolLanguage language);
    ~QtTranslations();

private:
    void Remove();

    std::unique_ptr<QTranslator> japanese_;
    // What the file dialogs ask of Qt's texts under names those translations do not have yet.
    std::unique_ptr<QTranslator> renamed_;
};
