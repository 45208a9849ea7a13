// The settings file of the key/value parameter form: the printer's settings
// read and saved to a file, or a file loaded and set, by the form's logic.
#include "Commands.h"
#include "parameters/FormInputs.h"
#include "parameters/KestrelSettings.h"
#include "parameters/ParameterDispatch.h"
#include "protocol/ChannelTransport.h"

namespace zarvo::cli {

namespace {

// The form's messages as its window shows them; an error fails the command.
void show(Session& s, const KestrelSettings::Outcome& o, Report& out, int failure) {
    // Every message goes to the context as an error or info box before the report is touched.
    for (const FormMessage& m : o.messages) {
        if (m.kind == FormMessage::Kind::Error) s.ctx().MsgError(m.text);
        else s.ctx().MsgInfo(m.text);
    }
    // Only the first failure is kept: a report that has already failed is left alone. The reason
    // is the last error message, put on one line.
    if (!o.ok && out.exit == kExitOk) {
        std::string why;
        for (const FormMessage& m : o.messages)
            if (m.kind == FormMessage::Kind::Error) why = OneLine(m.text);
        out.fail(failure, why.empty() ? "the settings were refused" : why);
    }
}

Report settings(Session& s, const Args& args) {
    Report out;
    // Exactly two arguments are accepted: the verb and the file.
    if (args.size() != 2 || (args[0] != "save" && args[0] != "load"))
        return out.fail(kExitUsage, "settings save FILE | settings load FILE");
    const bool saving = args[0] == "save";
    AppContext& ctx = s.ctx();
    const auto text = [&ctx](const std::string& key) { return ctx.Text(key); };
    std::filesystem::path file = args[1];
    {
        // The file's name and presence are checked before the printer is asked.
        KestrelSettings check(ctx.globals, KestrelInputsOf(ctx), text);
        // The name check runs before the extension is added, and its refusal is exit 2.
        if (auto refused = check.CheckFileName(file)) return out.fail(kExitUsage, OneLine(*refused));
        // For a save, the .ini extension is added after the check, so the file reported later is
        // the one written.
        if (saving) file = KestrelSettings::WithIniExtension(file);
        std::error_code ec;
        // A load needs an existing regular file; the error_code overload keeps a filesystem error
        // from throwing and treats it as unreadable.
        if (!saving && !std::filesystem::is_regular_file(file, ec))
            return out.fail(kExitUsage, "cannot read " + file.string());
    }
    FunctionRunner& f = s.main().functions();
    // Every path after this step calls ClosePort before it returns.
    const std::optional<ParameterFormChoice> choice = f.ParameterSettingStep();
    if (!choice) {
        f.ClosePort();
        s.settle(out);
        if (out.exit == kExitOk) out.fail(kExitPrinter, "the parameter settings did not open");
        return out;
    }
    // Only the Kestrel and Plover forms have a settings file; Plover runs the same logic in its
    // own variant.
    if (choice->form != ParameterForm::Kestrel && choice->form != ParameterForm::Plover) {
        f.ClosePort();
        return out.fail(kExitUsage, "the " + ctx.globals.PrtDefName + " has no settings file (see block, get, set)");
    }
    KestrelSettings logic(
        ctx.globals, KestrelInputsOf(ctx), text,
        choice->form == ParameterForm::Plover ? KeyValueFormVariant::Plover : KeyValueFormVariant::Kestrel);
    // A model without a print area has no settings file either.
    if (!logic.model().printArea) {
        f.ClosePort();
        return out.fail(kExitUsage, "the " + ctx.globals.PrtDefName + " has no settings file (see get, set)");
    }
    ChannelTransport transport(ctx.printerChannel);
    KeyValueProtocol kv(ctx.keyValue, transport);
    // The form reads every setting when it opens.
    logic.ReadResolution(kv);
    show(s, logic.Read(kv), out, kExitPrinter);
    // Each later step runs only while the exit is still success.
    if (out.exit == kExitOk) {
        if (saving) {
            show(s, logic.Save(file), out, kExitUsage);
            if (out.exit == kExitOk) out.lines.push_back("saved the settings to " + file.string());
        } else {
            // A file with a fault changes nothing and sends nothing.
            show(s, logic.Load(file), out, kExitUsage);
            if (out.exit == kExitOk) {
                // CheckBeforeSet looks over the whole loaded file before Set, so a fault gives
                // exit 2 with nothing sent.
                if (auto fault = logic.CheckBeforeSet()) {
                    out.fail(kExitUsage, OneLine(*fault));
                } else {
                    show(s, logic.Set(kv), out, kExitPrinter);
                    if (out.exit == kExitOk) out.lines.push_back("set the settings from " + file.string());
                }
            }
        }
    }
    // The port is closed and the file is reported whether the steps succeeded or not.
    f.ClosePort();
    out.result.set("file", file.string());
    s.settle(out);
    return out;
}

}  // namespace

std::vector<Command> SettingsCommands() {
    return {
        {"settings", "settings save FILE | settings load FILE",
         "The settings file of the key/value parameter form (the printers with a print area): save reads the "
         "printer's settings into FILE (.ini added when it has no extension); load checks FILE whole, then sets "
         "its settings.",
         true, settings},
    };
}

}  // namespace zarvo::cli
