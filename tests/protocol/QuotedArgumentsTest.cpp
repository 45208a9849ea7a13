// The action with two quoted arguments that stored files use:
// do "print" "bitmaps" "R_LOGO".
#include <gtest/gtest.h>

#include "protocol/KeyValueProtocol.h"
#include "tests/protocol/SimTransport.h"

namespace zarvo {
namespace {

using namespace std::string_literals;

TEST(KeyValueProtocol, ActionWithTwoQuotedArguments) {
    ManualClock clock;
    sim::SimulatedPrinter printer;
    test::SimTransport transport{printer, clock};
    KeyValueProtocol kv{transport, clock};
    const std::string head = "\x1B\x1C\x26\x20\x56\x31\x20"s;
    EXPECT_EQ(kv.DoCommandQuotedArgs("print", "bitmaps", "R_LOGO"), head + "do \"print\" \"bitmaps\" \"R_LOGO\"\r\n");
    // Blanks travel inside the quotes; a quote or a line end cannot, and nothing is sent.
    EXPECT_EQ(kv.DoCommandQuotedArgs("delete", "labels", "E_my label.prn"),
              head + "do \"delete\" \"labels\" \"E_my label.prn\"\r\n");
    EXPECT_EQ(kv.DoCommandQuotedArgs("print", "bit\"maps", "x"), "");
    EXPECT_EQ(kv.DoCommandQuotedArgs("print", "bitmaps", "x\r\n"), "");
    EXPECT_EQ(kv.DoCmdQuotedArgs("print", "bitmaps", "a\"b"), -1);
    EXPECT_EQ(kv.DoCmdQuotedArgs("print", "bitmaps", "E_LOGO.GRF"), 0);
    const auto actions = printer.actions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].name, "print");
    EXPECT_EQ(actions[0].arguments, (std::vector<std::string>{"bitmaps", "E_LOGO.GRF"}));
}

}  // namespace
}  // namespace zarvo
