/*
 * Switches the calling thread's locale on construction and back on destruction, so both must run
 * on one thread.
 */
#include "io/archive_locale.h"

ArchiveLocale::ArchiveLocale(Names names) : names_(names) {
    // Made once: a locale lives as long as the program.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    static const locale_t plain = newlocale(LC_CTYPE_MASK, "C", locale_t(nullptr));
    // If newlocale failed, old_ stays null and the destructor restores nothing.
    if (const locale_t chosen = names == Names::Utf8 ? utf8 : plain) {
        old_ = uselocale(chosen);
    }
}

ArchiveLocale::~ArchiveLocale() {
    if (Held()) {
        uselocale(old_);
    }
}

const char* ArchiveLocale::Name() const {
    return names_ == Names::Utf8 ? "C.UTF-8" : "C";
}
