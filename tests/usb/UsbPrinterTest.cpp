// The USB transport end to end over a simulated USB printer (a umockdev
// testbed device handing its bulk transfers to a SimulatedPrinter): the
// program's own stack writes through libusb and reads the printer's answers
// from the IN endpoint. One numbered row per case; every row gets a fresh
// testbed and a fresh library (a fresh libusb context).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "UsbPrinterBed.h"
#include "catalogue/ModelNames.h"
#include "catalogue/UsbIdentifiers.h"
#include "connection/PortAliases.h"
#include "connection/PortDiscovery.h"
#include "connection/PrinterChannel.h"
#include "connection/SystemPrinterLibrary.h"
#include "core/IniFile.h"
#include "downloads/FileManager.h"
#include "downloads/MonoImage.h"
#include "printers/MainWindowLogic.h"
#include "protocol/ChannelTransport.h"
#include "protocol/KeyValueProtocol.h"
#include "protocol/ParameterBlock.h"
#include "support/AppFixture.h"
#include "support/DeviceTimings.h"
#include "support/RecordingUiPort.h"
#include "support/StartedMainWindow.h"

namespace zarvo {
namespace {

using test::UsbDeviceShape;
using test::UsbPrinterBed;

// The vendor ID that both printer shapes below share.
constexpr std::uint16_t kVendorDesktop = 0xF5A7;
constexpr UsbDeviceShape kZL700{kVendorDesktop, 0x7001};   // usbids::kZL700H
constexpr UsbDeviceShape kZL520A{kVendorDesktop, 0x5201};  // usbids::kZL520A
constexpr UsbDeviceShape kKeyboard{0x1A2C, 0x0E24, 3};     // a HID device, no printer

// The library, the channel and the key/value protocol as the program puts
// them together, on the real transports.
struct Stack {
    // Members are built in declaration order, and each one uses the ones above it: the channel
    // uses the library, clock and messages, the transport uses the channel, and kv uses the
    // transport.
    SystemPrinterLibrary library{std::make_shared<FixedPortAliases>(), test::ShortDeviceTimings()};
    SystemClock clock;
    test::RecordingUiPort ui;
    // Keys are translated to themselves, so message boxes show raw keys, as case 13 expects with
    // "_Err_OpenPort:3".
    UiChannelMessages messages{ui, [](const std::string& k) { return k; }};
    int language = 1;
    PrinterChannel channel{clock, messages, &language};
    ChannelTransport transport{channel};
    KeyValueProtocol kv{transport, clock};
    // The channel is pointed at the real library and the "USB" port, and is created for the ZL-700
    // model. The port is not opened here: cases open it themselves.
    Stack() {
        channel.setLibrary(&library);
        channel.portSetting = "USB";
        EXPECT_EQ(channel.ChannelCreate("Zarvo ZL-700"), 0);
    }
    // One ChannelRead of at most 256 bytes, returned as a string. Its result code is ignored, so
    // nothing read gives "".
    std::string read() {
        std::uint8_t b[256];
        std::size_t n = 0;
        channel.ChannelRead(b, sizeof b, &n);
        return std::string(reinterpret_cast<char*>(b), n);
    }
};

// The main window's logic on a printer list of one USB entry, with the real
// library (the context's clock stays the test clock).
struct Window {
    test::AppFixture f;
    std::unique_ptr<test::StartedMainWindow> window;
    // The printer list has one USB entry for the model. The callback replaces the context's
    // printer library with the real one, using short device timings.
    explicit Window(const std::string& model) {
        f.env.write("files/PrinterList.txt", model + "|USB|USB||\r\n");
        window = std::make_unique<test::StartedMainWindow>(f, std::vector<std::string>{"p"}, [](AppContext& ctx) {
            ctx.setPrinterLibrary(std::make_unique<SystemPrinterLibrary>(std::make_shared<FixedPortAliases>(),
                                                                         test::ShortDeviceTimings()));
        });
    }
    AppContext& ctx() { return window->ctx; }
    // Writes one byte: a closed port returns something other than kOk. If the port were open, the
    // byte would reach the printer.
    bool portClosed() { return ctx().printerChannel.ChannelWrite(std::string_view("x")) != prt::kOk; }
};

// True when s ends with tail; a tail longer than s gives false before compare is reached.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Waits (bounded) until the library's device list has `count` devices: a
// device plugged in after libusb started reaches its list through hotplug.
bool listedSoon(PrinterLibrary& library, int count) {
    // At most 200 checks 10 ms apart, about two seconds, before giving up.
    for (int i = 0; i < 200; ++i) {
        if (library.DevInfo_UsbDevCount() == count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Gives "<no check file>" when the file does not load and "<missing>" when the key is absent, so a
// failed expectation shows which of the two went wrong.
std::string checkFileValue(const std::filesystem::path& programDir, const std::string& printer, const char* key) {
    auto ini = IniFile::load(UsbCheckFilePath(programDir, printer));
    if (!ini) return "<no check file>";
    return ini->value(kUsbCheckSection, key).value_or("<missing>");
}

// One USB case: its number and name for the test name and trace, and the body that runs on a fresh
// testbed.
struct UsbCase {
    int number;
    const char* name;
    std::function<void(UsbPrinterBed&)> run;
};

// Built once on first call and kept, because INSTANTIATE_TEST_SUITE_P reads it when the test
// program starts.
const std::vector<UsbCase>& UsbCases() {
    static const std::vector<UsbCase> cases = {
        {1, "CommandButtonGoesToTheFirstPrinterClassDevice",
         [](UsbPrinterBed& bed) {
             sim::SimulatedPrinter printer;
             // The keyboard is plugged first, so the command has to pass over a device that is not
             // a printer to reach the printer.
             bed.plug(kKeyboard, nullptr);
             const int n = bed.plug(kZL700, &printer);
             Window w(models::kZL100);
             w.window->logic.functions().RunCommandButton("btnPrintConfigInfo");
             EXPECT_TRUE(endsWith(printer.traffic().received(), "SELFTEST\r\n"))
                 << testing::PrintToString(printer.traffic().received());
             // The connection test reports "连接成功" in the Chinese default and closes the port
             // again.
             w.window->logic.functions().ConnectionTest();
             ASSERT_FALSE(w.f.ui.boxes.empty());
             EXPECT_EQ(w.f.ui.boxes.back().text, "连接成功");
             EXPECT_TRUE(w.portClosed());
             // claims(n) counts the claims on the printer's interface: 0 means the interface was
             // released when the port closed.
             EXPECT_EQ(bed.claims(n), 0) << "the interface is released with the port";
         }},
        {2, "KeyValueCommandsAndRawLinesAreAnswered",
         [](UsbPrinterBed& bed) {
             // The tspl-flavour1 profile answers key/value commands and raw lines. Its serial
             // number is ZS20240001.
             sim::SimulatedPrinter printer(*sim::PrinterProfile::named("tspl-flavour1"));
             bed.plug(kZL700, &printer);
             Stack s;
             ASSERT_TRUE(s.channel.OpenWithMessage());
             EXPECT_EQ(s.kv.GetVal("serial_no"), "ZS20240001");
             EXPECT_EQ(s.kv.SetVal("density", "12"), 0);
             EXPECT_EQ(s.kv.GetVal("density"), "12");
             EXPECT_EQ(s.kv.SendLine("ZZZFRONT"), "FRONT:OK\r\n");
             s.channel.CloseAndRelease();
             // The density set over USB is kept in the simulated printer's settings.
             EXPECT_EQ(printer.setting("density"), "12");
         }},
        {3, "VidPidAndTheDeviceListInBusOrder",
         [](UsbPrinterBed& bed) {
             sim::SimulatedPrinter first, second;
             bed.plug(kKeyboard, nullptr);
             bed.plug(kZL700, &first);
             bed.plug(kZL520A, &second);
             Stack s;
             EXPECT_EQ(UsbIdOfSelectedPrinter(s.library), usbids::kZL700H);
             // The count covers all three devices, the keyboard included, not only printers.
             ASSERT_EQ(s.library.DevInfo_UsbDevCount(), 3);
             std::vector<std::string> ids;
             // Indices 0 to 2 give the IDs in the order the devices were plugged. Index 3 is past
             // the end and must return kNoDevice.
             for (int i = 0; i < 4; ++i) {
                 std::uint8_t id[255] = {};
                 std::size_t length = 0;
                 std::string description;
                 int r = s.library.DevInfo_UsbDevInfo_VidPid(i, &description, &length, id, sizeof id);
                 if (i == 3) {
                     EXPECT_EQ(r, prt::kNoDevice);
                     break;
                 }
                 ids.emplace_back(reinterpret_cast<char*>(id), length);
             }
             EXPECT_EQ(ids, (std::vector<std::string>{"VID_1A2C&PID_0E24", usbids::kZL700H, usbids::kZL520A}));
         }},
        {4, "IdentificationOfTheAttachedVariantWritesTheCheckFile",
         [](UsbPrinterBed& bed) {
             // The selected model is ZL-700 and a ZL-700H is attached, so the check file records a
             // match.
             sim::SimulatedPrinter printer;
             bed.plug(kKeyboard, nullptr);
             bed.plug(kZL700, &printer);
             Window w(models::kZL700);
             const auto dir = w.f.env.env().programDir;
             using namespace std::string_literals;
             // The ID string is the VID/PID, followed by " ,PrtName:" and the name of the attached
             // variant.
             EXPECT_EQ(checkFileValue(dir, models::kZL700, kUsbCheckKeyStr),
                       usbids::kZL700H + " ,PrtName:"s + models::kZL700H);
             EXPECT_EQ(checkFileValue(dir, models::kZL700, kUsbCheckKeyNo), "1");
             EXPECT_EQ(checkFileValue(dir, models::kZL700, kUsbCheckKeyPrtName), models::kZL700);
             EXPECT_EQ(checkFileValue(dir, models::kZL700, kUsbCheckKeyVpid2), usbids::kZL700H);
             EXPECT_NE(checkFileValue(dir, models::kZL700, kUsbCheckKeyTime), "<missing>");
             EXPECT_EQ(w.window->logic.vidPidText(), "VPID:" + std::string(usbids::kZL700H));
         }},
        {5, "AnotherModelAttachedRecordsTheMismatch",
         [](UsbPrinterBed& bed) {
             using namespace std::string_literals;
             // A ZL-520A is attached while ZL-700 is selected, so the check file records a
             // mismatch (No = 0) and no VPID text is shown.
             sim::SimulatedPrinter printer;
             bed.plug(kZL520A, &printer);
             Window w(models::kZL700);
             const auto dir = w.f.env.env().programDir;
             EXPECT_EQ(checkFileValue(dir, models::kZL700, kUsbCheckKeyNo), "0");
             // The text keeps its closing blank in the file (a read trims it).
             std::ifstream in(UsbCheckFilePath(dir, models::kZL700), std::ios::binary);
             // The file is read raw because IniFile trims values, and the closing blank of the
             // mismatch text has to be seen.
             const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
             EXPECT_NE(file.find(kUsbCheckKeyStr + "="s + kUsbMismatchCheckText + "\r\n"), std::string::npos) << file;
             EXPECT_EQ(w.window->logic.vidPidText(), "");
         }},
        {6, "SerialNumber",
         [](UsbPrinterBed& bed) {
             sim::SimulatedPrinter printer;
             // The serial number is set in the profile before the device is plugged, and
             // TSPL_GetSN reads it back through the TSPL handle.
             printer.profile().serialNumber = "USB-0042";
             bed.plug(kZL700, &printer);
             Stack s;
             ASSERT_EQ(s.channel.ChannelOpen("USB"), 0);
             char sn[32];
             EXPECT_EQ(s.library.TSPL_GetSN(s.channel.tsplHandle(), sn, sizeof sn), 0);
             EXPECT_STREQ(sn, "USB-0042");
         }},
        {7, "ParameterBlockReadChangeWriteRead",
         [](UsbPrinterBed& bed) {
             // The block-only profile answers parameter-block transfers.
             sim::SimulatedPrinter printer(*sim::PrinterProfile::named("block-only"));
             bed.plug(kZL700, &printer);
             Stack s;
             ParameterBlockTransfer transfer(s.transport, s.clock);
             ParameterBlock block{};
             ASSERT_EQ(transfer.Read(block, 1), BlockReadStatus::Ok);
             EXPECT_EQ(block[0], kParameterBlockMarker);
             // XOR with 0x5A changes byte 20 whatever its value, so the write-back is a real
             // change that the second read must show.
             block[20] = static_cast<std::uint8_t>(block[20] ^ 0x5A);
             ASSERT_TRUE(transfer.WriteParameterBlock(block, 1));
             ParameterBlock again{};
             ASSERT_EQ(transfer.Read(again, 1), BlockReadStatus::Ok);
             EXPECT_EQ(again[20], block[20]);
             // Exactly one block write reached the printer.
             EXPECT_EQ(printer.blockWrites(), 1);
         }},
        {8, "ImageDownloadIsStoredListedAndDeleted",
         [](UsbPrinterBed& bed) {
             sim::SimulatedPrinter printer(*sim::PrinterProfile::named("tspl-flavour1"));
             bed.plug(kZL700, &printer);
             Window w("Zarvo ZL-420T");
             // A 30 by 17 image. Every third element of rows is set to 0x5A before it is encoded
             // as a BMP file in the program directory.
             MonoImage logo = MakeMonoImage(30, 17);
             for (std::size_t i = 0; i < logo.rows.size(); i += 3) logo.rows[i] = 0x5A;
             const auto bmp = EncodeMonoBmpFile(logo);
             w.f.env.write("LOGO.bmp", std::string(bmp.begin(), bmp.end()));
             const auto kestrel = w.window->logic.functions().FileManagementButton();
             ASSERT_TRUE(kestrel);
             FileManager fm(DownloadsContext::Of(w.ctx()), *kestrel);
             fm.FormShow();
             fm.inputs.path = (w.f.env.env().programDir / "LOGO.bmp").string();
             // StartDownload returns a job that the test runs on its own thread. The finished job
             // leaves one flash entry, stored with the name upper-cased.
             auto job = fm.StartDownload();
             ASSERT_TRUE(job);
             EXPECT_EQ(job->run(), JobEnding::finished());
             EXPECT_EQ(fm.images, (std::vector<StoredEntry>{{kAreaFlash, "LOGO.BMP"}}));
             const std::vector<Notice> notices = fm.takeNotices();
             ASSERT_EQ(notices.size(), 1u);
             EXPECT_EQ(notices[0].key, "_DownloadSuccess");
             fm.inputs.selectedImage = 0;
             // Deleting all images and then listing them again leaves the list empty.
             fm.RunListAction(ListAction::DelAllImage);
             fm.RunListAction(ListAction::GetAllImage);
             EXPECT_TRUE(fm.images.empty());
             EXPECT_TRUE(w.portClosed());
             EXPECT_TRUE(w.f.ui.boxes.empty());
         }},
        {9, "StalledOutEndpointFailsTheWriteAndIsCleared",
         [](UsbPrinterBed& bed) {
             sim::SimulatedPrinter printer;
             const int n = bed.plug(kZL700, &printer);
             Stack s;
             ASSERT_EQ(s.channel.ChannelOpen("USB"), 0);
             // The stall is set after opening: the next write fails with kWriteFailed, and the
             // halt is cleared, so the write after it goes through.
             bed.faults(n).stallOut = true;
             EXPECT_EQ(s.channel.ChannelWrite("SELFTEST\r\n"), prt::kWriteFailed);
             EXPECT_EQ(s.channel.ChannelWrite("SELFTEST\r\n"), prt::kOk) << "the halt was cleared";
             EXPECT_EQ(s.channel.ChannelClose(), 0);
             EXPECT_EQ(bed.claims(n), 0);
         }},
        {10, "StalledInEndpointFailsTheReadAndIsCleared",
         [](UsbPrinterBed& bed) {
             sim::SimulatedPrinter printer;
             const int n = bed.plug(kZL700, &printer);
             Stack s;
             ASSERT_EQ(s.channel.ChannelOpen("USB"), 0);
             // The IN endpoint stalls: the read fails with no bytes, and the next read gets the
             // answer that was waiting behind the halt.
             bed.faults(n).stallIn = true;
             ASSERT_EQ(s.channel.ChannelWrite("ZZZGETSN\r\n"), 0);
             std::uint8_t b[64];
             std::size_t got = 0;
             EXPECT_EQ(s.channel.ChannelRead(b, sizeof b, &got), prt::kReadFailed);
             EXPECT_EQ(got, 0u);
             EXPECT_EQ(s.read(), "ZS20240001\r\n") << "the answer waited behind the halt";
             EXPECT_EQ(s.channel.ChannelClose(), 0);
             EXPECT_EQ(bed.claims(n), 0);
         }},
        {11, "PrinterTakingNothingTimesTheWriteOut",
         [](UsbPrinterBed& bed) {
             sim::SimulatedPrinter printer;
             const int n = bed.plug(kZL700, &printer);
             Stack s;
             ASSERT_EQ(s.channel.ChannelOpen("USB"), 0);
             // The printer takes nothing, so the write ends with kTimeout, and the held transfer
             // is cancelled by the time the port is closed.
             bed.faults(n).holdOut = true;
             EXPECT_EQ(s.channel.ChannelWrite("SELFTEST\r\n"), prt::kTimeout);
             EXPECT_EQ(s.channel.ChannelClose(), 0);
             EXPECT_EQ(bed.claims(n), 0);
             EXPECT_EQ(bed.heldOutTransfers(n), 0) << "the timed-out transfer was cancelled";
         }},
        {12, "UnpluggedMidTransfer",
         [](UsbPrinterBed& bed) {
             sim::SimulatedPrinter printer;
             const int n = bed.plug(kZL700, &printer);
             Stack s;
             ASSERT_EQ(s.channel.ChannelOpen("USB"), 0);
             bed.faults(n).holdOut = true;
             // The write runs on another thread, because with holdOut it stays in progress until
             // the device goes away.
             auto write = std::async(std::launch::async, [&] { return s.channel.ChannelWrite("SELFTEST\r\n"); });
             // Polls up to 200 times, 5 ms apart, until the transfer is seen in progress, so that
             // the unplug comes in the middle of it.
             for (int i = 0; i < 200 && bed.heldOutTransfers(n) == 0; ++i)
                 std::this_thread::sleep_for(std::chrono::milliseconds(5));
             ASSERT_EQ(bed.heldOutTransfers(n), 1) << "the write is under way";
             bed.unplug(n);
             EXPECT_EQ(write.get(), prt::kDisconnected);
             std::uint8_t b[8];
             std::size_t got = 0;
             // After the unplug, reads and writes report kDisconnected until the port is closed.
             // After that, with the device gone from the list, opening finds no device.
             EXPECT_EQ(s.channel.ChannelRead(b, sizeof b, &got), prt::kDisconnected);
             EXPECT_EQ(s.channel.ChannelWrite("x"), prt::kDisconnected);
             EXPECT_EQ(s.channel.ChannelClose(), 0);
             EXPECT_TRUE(listedSoon(s.library, 0)) << "the device left the list";
             EXPECT_EQ(s.channel.ChannelOpen("USB"), prt::kNoDevice);
         }},
        {13, "InterfaceThatCannotBeClaimed",
         [](UsbPrinterBed& bed) {
             sim::SimulatedPrinter printer;
             const int n = bed.plug(kZL700, &printer);
             // Claiming the interface fails with EBUSY. The open must fail and show one box with
             // the key and the system error text.
             bed.faults(n).refuseClaim = true;
             Stack s;
             EXPECT_FALSE(s.channel.OpenWithMessage());
             EXPECT_EQ(s.channel.lastResult, prt::kOpenFailed);
             ASSERT_EQ(s.ui.boxes.size(), 1u);
             EXPECT_EQ(s.ui.boxes[0].text, "_Err_OpenPort:3\nUSB: " + std::string(std::strerror(EBUSY)));
             EXPECT_EQ(s.channel.ChannelWrite("x"), prt::kNotOpen);
             bed.faults(n).refuseClaim = false;
             // Once the claim is allowed, opening works, so the failed open released everything it
             // had taken.
             EXPECT_EQ(s.channel.ChannelOpen("USB"), 0) << "nothing was left half open";
         }},
        {14, "PrinterWithoutInEndpointTakesDataAndAnswersNothing",
         [](UsbPrinterBed& bed) {
             sim::SimulatedPrinter printer;
             // A copy of the ZL-700 shape without a bulk IN endpoint.
             UsbDeviceShape writeOnly = kZL700;
             writeOnly.bulkIn = false;
             bed.plug(writeOnly, &printer);
             Stack s;
             ASSERT_EQ(s.channel.ChannelOpen("USB"), 0);
             EXPECT_EQ(s.channel.ChannelWrite("SELFTEST\r\n"), 0);
             char sn[32];
             // The GETSN command is written but no answer can be read, so TSPL_GetSN fails with
             // kReadFailed and the printer receives both lines.
             EXPECT_EQ(s.library.TSPL_GetSN(s.channel.tsplHandle(), sn, sizeof sn), prt::kReadFailed);
             EXPECT_EQ(s.read(), "");
             EXPECT_EQ(printer.traffic().received(), "SELFTEST\r\nZZZGETSN\r\n");
         }},
        {15, "PrinterClassWithoutOutEndpointIsNoPrinter",
         [](UsbPrinterBed& bed) {
             // A printer-class device without a bulk OUT endpoint is not counted as a printer, so
             // there is nothing to open and no ID.
             UsbDeviceShape readOnly = kZL700;
             readOnly.bulkOut = false;
             bed.plug(readOnly, nullptr);
             Stack s;
             EXPECT_EQ(s.channel.ChannelOpen("USB"), prt::kNoDevice);
             EXPECT_EQ(UsbIdOfSelectedPrinter(s.library), "");
         }},
        {16, "NoPrinterAmongTheDevices",
         [](UsbPrinterBed& bed) {
             bed.plug(kKeyboard, nullptr);
             Stack s;
             EXPECT_EQ(s.channel.ChannelOpen("USB"), prt::kNoDevice);
             EXPECT_EQ(UsbIdOfSelectedPrinter(s.library), "");
             // The keyboard is still counted in the device list although it is no printer.
             EXPECT_EQ(s.library.DevInfo_UsbDevCount(), 1);
         }},
        {17, "PrinterPluggedInLaterIsInTheNextListing",
         [](UsbPrinterBed& bed) {
             // The printer is plugged after the library has started, so it reaches the list
             // through hotplug, which listedSoon waits for.
             sim::SimulatedPrinter printer;
             bed.plug(kKeyboard, nullptr);
             Stack s;
             EXPECT_EQ(UsbIdOfSelectedPrinter(s.library), "");
             bed.plug(kZL700, &printer);
             EXPECT_TRUE(listedSoon(s.library, 2));
             EXPECT_EQ(UsbIdOfSelectedPrinter(s.library), usbids::kZL700H);
             EXPECT_EQ(s.channel.ChannelOpen("USB"), 0);
         }},
    };
    return cases;
}

// gtest uses this to print a parameter, so failures show the row number and name instead of raw
// bytes.
void PrintTo(const UsbCase& c, std::ostream* os) { *os << "row " << c.number << " " << c.name; }

class UsbPrinter : public ::testing::TestWithParam<UsbCase> {};

TEST_P(UsbPrinter, Case) {
    // The row is skipped with the reason when the testbed cannot run on this system.
    if (auto why = UsbPrinterBed::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    SCOPED_TRACE("row " + std::to_string(GetParam().number) + ": " + GetParam().name);
    // A fresh testbed for each row, so no device or fault carries over between rows.
    UsbPrinterBed bed;
    GetParam().run(bed);
}

// Row 7, for example, is named "07_PrinterWithoutInEndpointTakesDataAndAnswersNothing": the %02d_
// prefix keeps the names in row order.
INSTANTIATE_TEST_SUITE_P(Rows, UsbPrinter, ::testing::ValuesIn(UsbCases()),
                         [](const ::testing::TestParamInfo<UsbCase>& info) {
                             char number[8];
                             std::snprintf(number, sizeof number, "%02d_", info.param.number);
                             return number + std::string(info.param.name);
                         });

}  // namespace
}  // namespace zarvo
