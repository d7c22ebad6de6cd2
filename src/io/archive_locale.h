// libarchive converts every name into the thread's locale for character types and, writing,
// flags a name UTF-8 when that locale is UTF-8. While an ArchiveLocale lives, that locale of the
// thread is C.UTF-8 or C; the one before comes back when it ends.
#pragma once

#include <locale.h>

class ArchiveLocale {
public:
    enum class Names { Utf8, Plain };

    explicit ArchiveLocale(Names names);
    ~ArchiveLocale();
    ArchiveLocale(const ArchiveLocale&) = delete;
    ArchiveLocale& operator=(const ArchiveLocale&) = delete;

    // False when the system lacks the locale: the thread's stays as it was.
    bool Held() const { return old_ != locale_t(nullptr); }
    // The locale's name, for messages: "C.UTF-8" or "C".
    const char* Name() const;

private:
    Names names_;
    locale_t old_ = locale_t(nullptr);
};
