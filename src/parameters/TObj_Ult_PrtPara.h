#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zarvo {

// A control that a parameter row places: the window supplies an adapter for
// each of its widgets (the widget itself is not owned by the row).
class RowControl {
public:
    virtual ~RowControl() = default;
    virtual void setVisible(bool visible) = 0;
    // Moves the control vertically; its left position stays as designed.
    virtual void setTop(int top) = 0;
};

// One row of a column of parameter rows: its controls, whether it takes part
// in the layout, its height and a name for the developer log.
class TObj_Ult_PrtPara {
public:
    // Appends a control; returns its index.
    std::size_t AddControl(std::unique_ptr<RowControl> control);
    // Forgets the controls (the widgets themselves stay).
    void Clear() { controls_.clear(); }
    const std::vector<std::unique_ptr<RowControl>>& controls() const { return controls_; }

    bool visible = true;
    std::string name;
    int height = 0;

private:
    std::vector<std::unique_ptr<RowControl>> controls_;
};

// Stacks the visible rows from a top position downwards, 6 pixels apart, and
// hides the controls of the rows that do not apply.
class TObj_Ult_PrtParaManage {
public:
    static constexpr int kSpacing = 6;

    // `debugLog` receives the placement lines: every window hands the
    // developer log in, so a row layout can be followed there.
    explicit TObj_Ult_PrtParaManage(std::function<void(const std::string&)> debugLog)
        : debugLog_(std::move(debugLog)) {}
    ~TObj_Ult_PrtParaManage() { Clear(); }

    // Takes ownership of the row; returns its index.
    std::size_t AddRow(std::unique_ptr<TObj_Ult_PrtPara> row);
    TObj_Ult_PrtPara& AddRow(std::string name, int height);
    // Destroys every row, last first.
    void Clear();
    // Places the rows; returns the first free vertical position below them.
    int Layout(int top);

    std::size_t count() const { return count_; }
    const std::vector<std::unique_ptr<TObj_Ult_PrtPara>>& rows() const { return rows_; }

private:
    std::function<void(const std::string&)> debugLog_;
    std::vector<std::unique_ptr<TObj_Ult_PrtPara>> rows_;
    std::size_t count_ = 0;
};

}  // namespace zarvo
