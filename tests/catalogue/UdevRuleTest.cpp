// The shipped udev rule gives the seat's user access to every vendor our USB
// identifiers name, so a new vendor in the catalogue cannot be forgotten there.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "core/TextFiles.h"

TEST(UdevRule, CoversEveryVendorOfOurUsbIdentifiers) {
    auto ids = zarvo::readWholeFile(ZARVO_SOURCE_DIR "/src/catalogue/UsbIdentifiers.h");
    auto rule = zarvo::readWholeFile(ZARVO_SOURCE_DIR "/packaging/70-zarvo-label-printers.rules");
    ASSERT_TRUE(ids && rule);

    std::set<std::string> vendors;
    std::regex vid("VID_([0-9A-F]{4})");
    for (std::sregex_iterator it(ids->begin(), ids->end(), vid), end; it != end; ++it)
        vendors.insert(zarvo::toLowerAscii((*it)[1].str()));
    ASSERT_FALSE(vendors.empty());

    std::smatch m;
    ASSERT_TRUE(std::regex_search(*rule, m, std::regex(R"re(ATTR\{idVendor\}!="([^"]*)")re")));
    std::set<std::string> ruled;
    std::string list = m[1].str();
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t bar = list.find('|', start);
        if (bar == std::string::npos) bar = list.size();
        ruled.insert(list.substr(start, bar - start));
        start = bar + 1;
    }
    EXPECT_EQ(ruled, vendors);
    EXPECT_NE(rule->find(R"re(ENV{ID_USB_INTERFACES}=="*:07????:*", TAG+="uaccess")re"), std::string::npos);
}
