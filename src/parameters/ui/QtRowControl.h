#pragma once
#include <QPointer>
#include <QWidget>
#include <memory>

#include "parameters/TObj_Ult_PrtPara.h"

namespace zarvo {

// Places one widget of a parameter row; a widget that is already gone is ignored.
class QtRowControl : public RowControl {
public:
    explicit QtRowControl(QWidget* widget) : widget_(widget) {}
    void setVisible(bool visible) override {
        if (widget_) widget_->setVisible(visible);
    }
    void setTop(int top) override {
        if (widget_) widget_->move(widget_->x(), top);
    }
    static std::unique_ptr<RowControl> of(QWidget* widget) { return std::make_unique<QtRowControl>(widget); }

private:
    QPointer<QWidget> widget_;
};

}  // namespace zarvo
