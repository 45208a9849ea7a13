/*
 * Checks the row manager's vertical layout: each visible row's controls are put at the current
 * top, which then moves down by the row's height plus 6; hidden rows' controls are hidden and
 * skipped; the log callback gets each placement; and Clear destroys every control the rows own.
 */
#include <gtest/gtest.h>

#include "parameters/TObj_Ult_PrtPara.h"

using namespace zarvo;

namespace {
struct FakeControl : RowControl {
    // Counts live controls, so the end of the test can tell whether Clear destroyed them all.
    explicit FakeControl(int* alive) : alive(alive) { ++*alive; }
    ~FakeControl() override { --*alive; }
    void setVisible(bool v) override { visible = v; }
    void setTop(int t) override { top = t; }
    int* alive;
    bool visible = true;
    int top = -1;
};
}  // namespace

TEST(RowLayout, StacksVisibleRowsSixPixelsApart) {
    int alive = 0;
    std::string log;
    TObj_Ult_PrtParaManage manage([&](const std::string& s) { log = s; });
    FakeControl* placed[4];
    int heights[] = {21, 21, 17, 40};
    for (int i = 0; i < 4; ++i) {
        auto& row = manage.AddRow("row" + std::to_string(i), heights[i]);
        auto c = std::make_unique<FakeControl>(&alive);
        placed[i] = c.get();
        row.AddControl(std::move(c));
    }
    manage.rows()[2]->visible = false;
    // Row 2 is skipped: 8+21+6 = 35, 35+21+6 = 62, 62+40+6 = 108, which is the top after the last
    // visible row.
    EXPECT_EQ(manage.Layout(8), 108);
    EXPECT_EQ(manage.count(), 3u);
    EXPECT_EQ(placed[0]->top, 8);
    EXPECT_EQ(placed[1]->top, 35);
    EXPECT_EQ(placed[3]->top, 62);
    EXPECT_FALSE(placed[2]->visible);
    EXPECT_TRUE(placed[3]->visible);
    EXPECT_TRUE(log.starts_with("\r\nrow0,Top:8,TheHeight:21,SpaceOfHeight:6,sum:27\r\nrow1,Top:35,")) << log;

    for (auto& row : manage.rows()) row->visible = false;
    EXPECT_EQ(manage.Layout(8), 8) << "no visible row leaves the top unchanged";
    EXPECT_EQ(manage.count(), 0u);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(placed[i]->visible) << "row" << i;

    manage.Clear();
    EXPECT_EQ(alive, 0);
}
