/*
 * Keeps at most one QTranslator installed on the application, loaded from folder_ as qtbase_ plus
 * the locale name; setLocale removes the previous one before loading, and the destructor removes
 * it.
 */
#include "core/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace zarvo {

QString QtTranslations::defaultFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

QtTranslations::~QtTranslations() { remove(); }

void QtTranslations::remove() {
    if (translator_) QCoreApplication::removeTranslator(translator_.get());
    translator_.reset();
}

bool QtTranslations::setLocale(const std::string& localeName) {
    // Asking again for the settled locale changes nothing and reports whether a translator is
    // installed.
    if (settled_ && localeName == locale_) return translator_ != nullptr;
    settled_ = true;
    locale_ = localeName;
    remove();
    if (localeName.empty()) return false;
    auto translator = std::make_unique<QTranslator>();
    // A missing or unreadable file leaves Qt's English texts; not an error.
    if (!translator->load(QStringLiteral("qtbase_") + QString::fromStdString(localeName), folder_)) return false;
    QCoreApplication::installTranslator(translator.get());
    translator_ = std::move(translator);
    return true;
}

}  // namespace zarvo
