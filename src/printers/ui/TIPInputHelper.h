#pragma once
#include <QObject>
#include <array>

class QLineEdit;

namespace zarvo {

// Turns four edit boxes into one IPv4 address input: each box takes up to
// three digits; "." moves on from a box that holds digits; a box that reaches three digits
// while it has the focus passes the focus on. The last box never passes it on,
// and the focus only moves to a box that is visible.
class TIPInputHelper : public QObject {
    Q_OBJECT
public:
    TIPInputHelper(QLineEdit* a, QLineEdit* b, QLineEdit* c, QLineEdit* d, QObject* parent = nullptr);

    QString address() const;
    // Fills the boxes from dotted text; missing parts are left empty.
    void setAddress(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textChanged(int index);
    void focusNext(int index);
    std::array<QLineEdit*, 4> boxes_;
};

}  // namespace zarvo
