#include "shell/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

bool QtTranslations::Follow(ToolLanguage language) {
    if (language == ToolLanguage::English) {
        if (japanese_) {
            QCoreApplication::removeTranslator(japanese_.get());
            japanese_.reset();
        }
        return true;
    }
    if (japanese_) {
        return true;
    }
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load("qtbase_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    japanese_ = std::move(translator);
    return true;
}

QtTranslations::~QtTranslations() {
    if (japanese_) {
        QCoreApplication::removeTranslator(japanese_.get());
    }
}
