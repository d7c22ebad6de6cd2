#include "shell/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace {

// Qt 6 asks for the file dialogs' kinds of entry ("Folder", "%1 File") under the name of the
// class that now says them, while the translations still keep them under the file dialog's:
// without this the dialogs' Type column stays English.
class RenamedContexts : public QTranslator {
public:
    explicit RenamedContexts(const QTranslator& qt) : qt_(qt) {}

    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) {
            return {};
        }
        return qt_.translate("QFileDialog", source, disambiguation, n);
    }
    bool isEmpty() const override { return false; }

private:
    const QTranslator& qt_;
};

} // namespace

void QtTranslations::Follow(ToolLanguage language) {
    if (language == ToolLanguage::English) {
        Remove();
        return;
    }
    if (japanese_) {
        return;
    }
    auto translator = std::make_unique<QTranslator>();
    if (translator->load("qtbase_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Asked after Qt's own, which answers first wherever it has the text.
        renamed_ = std::make_unique<RenamedContexts>(*translator);
        QCoreApplication::installTranslator(renamed_.get());
        QCoreApplication::installTranslator(translator.get());
        japanese_ = std::move(translator);
    }
}

void QtTranslations::Remove() {
    if (japanese_) {
        QCoreApplication::removeTranslator(japanese_.get());
        QCoreApplication::removeTranslator(renamed_.get());
        renamed_.reset();
        japanese_.reset();
    }
}

QtTranslations::~QtTranslations() {
    Remove();
}
