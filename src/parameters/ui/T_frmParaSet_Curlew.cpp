#include "parameters/ui/T_frmParaSet_Curlew.h"

#include <QGroupBox>

#include "catalogue/ModelNames.h"
#include "context/AppContext.h"
#include "parameters/FormInputs.h"
#include "protocol/PrinterLanguage.h"

namespace zarvo {

namespace {
// The Curlew model without a serial port (tested by its own name).
constexpr const char* kCurlewWithoutSerialPort = models::kZR80C;
}  // namespace

T_frmParaSet_Curlew::T_frmParaSet_Curlew(AppContext& ctx, QWidget* parent)
    : BlockFormWindow(ctx, "Curlew", kBlockAlways, parent) {
    if (ctx.globals.PrtDefName == kCurlewWithoutSerialPort)
        if (auto* group = findChild<QGroupBox*>("gpbSerialPort")) group->hide();
    // The language is asked for again right before the block is read; the
    // lists are taken here, on the window's thread.
    const LanguageDetectionLists lists = LanguageDetectionListsOf(ctx);
    setLanguageDetection([&ctx, lists, model = ctx.globals.PrtBasName, flavour = ctx.globals.ProtocolFlavour] {
        return DetectPrinterLanguage(ctx.keyValue, model, flavour, lists).code;
    });
}

}  // namespace zarvo
