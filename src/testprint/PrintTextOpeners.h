#pragma once
#include <string>

#include "testprint/TextPrintJobs.h"

namespace zarvo {

// Which print-text window a function opens. The logic decides, the program
// opens the window (once the printer work has ended) and tests record the
// request.
class PrintTextOpeners {
public:
    virtual ~PrintTextOpeners() = default;
    // One of the four print windows; `paperWidth` is the model's paper width
    // in millimetres (the CPCL label window's range).
    virtual void OpenPrintTextWindow(PrintTextWindow window, const std::string& paperWidth) = 0;
};

}  // namespace zarvo
