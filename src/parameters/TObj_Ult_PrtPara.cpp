/*
 * Lays out a column of parameter rows. Each row owns adapters for its controls, and the manager
 * owns the rows in the order they were added. Layout hides every control, then shows and stacks
 * only the rows marked visible, each one placed its height plus kSpacing below the one before. The
 * placement of every row is gathered into one text and passed to the debug callback, if one was
 * given.
 */
#include "parameters/TObj_Ult_PrtPara.h"

namespace zarvo {

std::size_t TObj_Ult_PrtPara::AddControl(std::unique_ptr<RowControl> control) {
    controls_.push_back(std::move(control));
    // The index is the control's position at the time of appending; nothing here removes single
    // controls, so it stays valid until Clear.
    return controls_.size() - 1;
}

std::size_t TObj_Ult_PrtParaManage::AddRow(std::unique_ptr<TObj_Ult_PrtPara> row) {
    rows_.push_back(std::move(row));
    return rows_.size() - 1;
}

// The returned reference stays valid while the row lives, because the vector holds pointers and
// growing it does not move the rows themselves.
TObj_Ult_PrtPara& TObj_Ult_PrtParaManage::AddRow(std::string name, int height) {
    auto row = std::make_unique<TObj_Ult_PrtPara>();
    row->name = std::move(name);
    row->height = height;
    rows_.push_back(std::move(row));
    return *rows_.back();
}

// Popping from the back destroys rows last first; count_ is reset because no row is placed any
// more.
void TObj_Ult_PrtParaManage::Clear() {
    while (!rows_.empty()) rows_.pop_back();
    count_ = 0;
}

int TObj_Ult_PrtParaManage::Layout(int top) {
    // Every control is hidden first so that a row made invisible since the last Layout does not
    // keep its controls on screen.
    for (const auto& row : rows_)
        for (const auto& c : row->controls()) c->setVisible(false);
    int y = top;
    count_ = 0;
    std::string lines;
    for (const auto& row : rows_) {
        if (!row->visible) continue;
        for (const auto& c : row->controls()) {
            c->setVisible(true);
            c->setTop(y);
        }
        lines += "\r\n" + row->name + ",Top:" + std::to_string(y) + ",TheHeight:" + std::to_string(row->height) +
                 ",SpaceOfHeight:" + std::to_string(kSpacing) + ",sum:" + std::to_string(row->height + kSpacing);
        ++count_;
        // For example, top 10 with visible heights 20 and 30 places the rows at 10 and 36 and
        // returns 72.
        y += row->height + kSpacing;
    }
    // The callback gets one text per Layout, starting with a line break, and an empty text when no
    // row is visible.
    if (debugLog_) debugLog_(lines);
    return y;
}

}  // namespace zarvo
