/*
 * Checks ExpandPrinterRange, which turns a spec of a count and first=address into that many
 * address:port strings counting up from the first. The port is 9100 unless port= is given, and the
 * other entries are appended after the port. A refused spec gives no result and a non-empty error.
 */
#include <gtest/gtest.h>

#include "sim/PrinterRange.h"

using namespace zarvo::sim;

TEST(PrinterRange, ExpandsOrRefuses) {
    struct Row {
        int i;
        const char* spec;
        std::vector<std::string> expected;  // empty: refused
    };
    const Row rows[] = {
        {1, "2,first=127.0.0.2", {"127.0.0.2:9100", "127.0.0.3:9100"}},
        {2,
         "3,first=127.0.0.254,port=0,model=Zarvo ZL-428K,pkgflash=50",
         {"127.0.0.254:0,model=Zarvo ZL-428K,pkgflash=50", "127.0.0.255:0,model=Zarvo ZL-428K,pkgflash=50",
          "127.0.1.0:0,model=Zarvo ZL-428K,pkgflash=50"}},
        {3, "1,name=Dock,first=127.9.9.9", {"127.9.9.9:9100,name=Dock"}},
        {4, "2,first=127.255.255.254", {}},  // would reach the block's broadcast address
        {5, "1,first=10.0.0.2", {}},         // not loopback
        {6, "1,first=127.0.0.0", {}},
        {7, "0,first=127.0.0.2", {}},
        {8, "4097,first=127.0.0.2", {}},
        {9, "x,first=127.0.0.2", {}},
        {10, "2", {}},
        {11, "2,first=127.0.0", {}},
        {12, "2,first=127.0.0.2.5", {}},
        {13, "2,first=127.0.0.2,port=70000", {}},
    };
    for (const Row& r : rows) {
        std::string error;
        auto out = ExpandPrinterRange(r.spec, &error);
        if (r.expected.empty()) {
            EXPECT_FALSE(out) << "i:" << r.i;
            EXPECT_FALSE(error.empty()) << "i:" << r.i;
            continue;
        }
        ASSERT_TRUE(out) << "i:" << r.i << " " << error;
        EXPECT_EQ(*out, r.expected) << "i:" << r.i;
    }
    std::string error;
    auto thousand = ExpandPrinterRange("1000,first=127.0.0.2", &error);
    ASSERT_TRUE(thousand);
    EXPECT_EQ(thousand->size(), 1000u);
    EXPECT_EQ(thousand->back(), "127.0.3.233:9100");
}
