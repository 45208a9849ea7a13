#pragma once
#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <string>

namespace zarvo {

inline QString q(const std::string& s) { return QString::fromStdString(s); }

// Creates a child widget whose objectName is its component name, so tests
// and the language texts find it by that name.
template <typename W>
W* named(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(name);
    return w;
}

// A password or PIN edit: its text is shown as dots except while the user
// edits it, so a value read from the printer is not on screen for anyone
// standing by. text() still gives the value to read and write.
inline void MaskSecret(QLineEdit* edit) { edit->setEchoMode(QLineEdit::PasswordEchoOnEdit); }

}  // namespace zarvo
