#pragma once
#include <QString>
#include <QTranslator>
#include <memory>
#include <string>

namespace zarvo {

// Qt's own texts (the standard buttons of message boxes and dialogs) in the
// program's language: one translator on the application, replaced when the
// language changes. Languages without Qt translations on the machine keep
// Qt's English texts.
class QtTranslations {
public:
    explicit QtTranslations(QString folder = defaultFolder()) : folder_(std::move(folder)) {}
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // Takes Qt's translations for the locale ("zh_CN"; "" for Qt's own
    // English); true when a translation is installed afterwards.
    bool setLocale(const std::string& localeName);
    const std::string& locale() const { return locale_; }

    static QString defaultFolder();

private:
    void remove();
    QString folder_;
    std::string locale_;
    std::unique_ptr<QTranslator> translator_;
    bool settled_ = false;
};

}  // namespace zarvo
