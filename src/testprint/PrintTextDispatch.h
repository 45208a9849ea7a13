#pragma once
#include <optional>
#include <string>

#include "testprint/PrintTextOpeners.h"

namespace zarvo {

class AppContext;
class FunctionRunner;
class KeyValueProtocol;

// btnPrintText of the main window (no printer check): chooses the window
// that prints the test text and asks `openers` for it.
//
// The port is opened (a failure is shown and the dispatch goes on); the
// protocol flavour is read for the version-query models and then the
// command language (the flavour first: the language of the key/value models
// is read by "ppl" or key 312 according to the flavour). Then:
//  1. text-mode models: key 312 read as one byte, the port closed; 4 opens
//     T_frmPrintTextLabel, 5 T_frmPrintTextLabelCpclEgretbt (or, for the
//     no-CPCL-text models, the error "lblPrinterTextCPCLErrTip"), 7 TForm25,
//     other values nothing; a failed read shows "_Err_ReadData".
//  2. second text-mode models: key 206; non-zero opens T_frmPrintTextLabel,
//     zero TForm25; a failed read shows "_Err_ReadData".
//  3. otherwise the window kind (1 Form1 feature, 2 TSPL, 3 other; in debug
//     mode the developer may change it) chooses the window, and the port is
//     left open for it: the caller closes it once the window has closed.
class PrintTextDispatch {
public:
    PrintTextDispatch(AppContext& ctx, FunctionRunner& functions, PrintTextOpeners& openers);

    void btnPrintTextClick();
    // The kind of step 3 before the developer's box: 1, 2 or 3.
    int WindowKind() const;

private:
    void byKey(KeyValueProtocol& kv, int key, bool secondList);
    std::string paperWidth();

    AppContext& ctx_;
    FunctionRunner& functions_;
    PrintTextOpeners& openers_;
};

}  // namespace zarvo
