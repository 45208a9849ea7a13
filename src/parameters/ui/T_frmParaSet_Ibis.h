#pragma once
#include <vector>

#include "parameters/IbisForm.h"
#include "parameters/TObj_Ult_PrtPara.h"
#include "parameters/ui/BlockFormWindow.h"

class QTabWidget;

namespace zarvo {

// The parameter form of the Ibis printers: one parameter block, read when
// shown and written on btnSet. Its settings are rows stacked from the top of
// the Bluetooth group; the rows a model lacks take no room and the form is
// sized to the rows. A failed read leaves the form open with btnSet disabled.
class T_frmParaSet_Ibis : public BlockFormWindow {
    Q_OBJECT
public:
    explicit T_frmParaSet_Ibis(AppContext& ctx, QWidget* parent = nullptr);

    const IbisModel& model() const { return model_; }
    // Measures the rows in the current font, places them and sizes the form
    // (design size in debug mode).
    void LayoutRows();

protected:
    void enablingChanged() override;
    // The texts set again when shown size their labels anew: the rows are placed again.
    void showEvent(QShowEvent* event) override;

private:
    T_frmParaSet_Ibis(AppContext& ctx, QWidget* parent, const IbisModel& model);
    void buildRows();

    IbisModel model_;
    TObj_Ult_PrtParaManage rows_;
    std::vector<std::vector<QWidget*>> rowWidgets_;  // the widgets of each row, as rows_ holds them
    QTabWidget* pagecA = nullptr;
    QWidget* tabsUserParaA = nullptr;
    QWidget* pnlA = nullptr;
    QWidget* pnlTool = nullptr;
};

}  // namespace zarvo
