// The traffic log's masking of passwords.
#include <gtest/gtest.h>

#include <string>

#include "sim/SecretMask.h"

namespace zarvo::sim {

using namespace std::string_literals;

TEST(SecretMask, PasswordsNeverReachTheTrafficLog) {
    const std::string h = "\x1B\x1C\x26\x20\x56\x31\x20"s;
    struct Row {
        int n;
        std::string sent, shown;
        bool answerMasked;
    } rows[] = {
        {1, h + "setval \"bt_pwd\" \"1234\"\r\n", h + "setval \"bt_pwd\" \"****\"\r\n", false},
        {2, h + "setval \"bt_name\" \"P1\"\r\n" + h + "getval \"bt_pwd\"\r\n",
         h + "setval \"bt_name\" \"P1\"\r\n" + h + "getval \"bt_pwd\"\r\n", true},
        {3, h + "setkey\r\n\x01\x69\x00\x04"s + "1234", h + "setkey\r\n\x01\x69\x00\x04"s + "****", false},
        {4, h + "setkey\r\n\x01\x7D\x00\x02"s + "ab" + h + "getkey\r\n\x01\x68\x00\x0C"s,
         h + "setkey\r\n\x01\x7D\x00\x02"s + "**" + h + "getkey\r\n\x01\x68\x00\x0C"s, false},
        {5, h + "getkey\r\n\x01\x7B\x00\x20"s, h + "getkey\r\n\x01\x7B\x00\x20"s, true},
        {6, h + "setval \"density\" \"8\"\r\n", h + "setval \"density\" \"8\"\r\n", false},
        {7, h + "setval \"bt_pwd\" \"12", h + "setval \"bt_pwd\" \"**", false},  // cut short
        {8, h + "setkey\r\n\x01\x69", h + "setkey\r\n\x01\x69", false},          // frame cut short
    };
    for (const Row& r : rows) {
        bool answer = false;
        EXPECT_EQ(MaskSecretsSent(r.sent, answer), r.shown) << "row " << r.n;
        EXPECT_EQ(answer, r.answerMasked) << "row " << r.n;
    }
    EXPECT_EQ(MaskSecretAnswer("1234\0"s), "*****");
}

}  // namespace zarvo::sim
