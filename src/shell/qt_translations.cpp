#include "shell/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

void QtTranslations::Follow(ToolLanguage language) {
    if (language == ToolLanguage::English) {
        if (japanese_) {
            QCoreApplication::removeTranslator(japanese_.get());
            japanese_.reset();
        }
        return;
    }
    if (japanese_) {
        return;
    }
    auto translator = std::make_unique<QTranslator>();
    if (translator->load("qtbase_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.get());
        japanese_ = std::move(translator);
    }
}

QtTranslations::~QtTranslations() {
    if (japanese_) {
        QCoreApplication::removeTranslator(japanese_.get());
    }
}
