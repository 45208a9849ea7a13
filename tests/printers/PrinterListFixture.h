#pragma once
// What the printer list tests share: a three-printer list, the started main
// window (logic only) over a prepared program folder, and the list file.
#include <string>

#include "support/AppFixture.h"
#include "support/StartedMainWindow.h"

namespace zarvo::test {

inline constexpr const char* kThree =
    "Zarvo ZL-420T|USB|USB|first|0\r\n"
    "Zarvo ZL-610D|NET|NET,127.0.0.1|second|1\r\n"
    "Zarvo ZM-300|COM|COM1,BAUDRATE_115200|third|\r\n";

using Window = StartedMainWindow;

inline std::string listFile(const AppFixture& f) { return f.env.read("files/PrinterList.txt"); }

}  // namespace zarvo::test
