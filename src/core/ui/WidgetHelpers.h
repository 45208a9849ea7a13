#pragma once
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

}  // namespace zarvo
