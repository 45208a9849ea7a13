// zarvo-sim: simulated label printers on loopback.
//
//   zarvo-sim [--printer ADDRESS[:PORT][,KEY=VALUE...]]... [--serial KEY=VALUE,...]...
//             [--address ADDRESS] [--port PORT] [--profile SETUP] [--log]
//
// Each --printer listens on its own loopback address (127.0.0.2, 127.0.0.3, …)
// and TCP port (9100 by default, 0 for one the system picks). Each --serial
// opens a pseudo-terminal that stands in for a serial port. Without either,
// one printer listens on --address (127.0.0.1) and --port (9100) with the
// setup given by --profile. --printers N,first=ADDRESS,… adds N printers of
// one setup on consecutive addresses. A printer's setup is its KEY=VALUE parts:
//   profile entries: profile=tspl-flavour1|flavour2|two-language|block-only|
//     cpcl|esc|dpl (also tspl, keyframes), model=, sn=, flavour=1|2,
//     language=0..5, vid=HEX, pid=HEX, ram=, flash=, set.NAME=VALUE;
//   control codes: a printer whose ppl is "dpl" (profile=dpl) takes the
//     six-byte set switch with its current set's start character and changes
//     control_codes (set.control_codes=alternate starts it on another set);
//   faults: silent=1, delay=MS, drop=N (bytes), badmarker=1, badsum=1,
//     split=N (block in two pieces, the first N bytes long), splitdelay=MS,
//     splitgap=READS, oversize=N (extra bytes on every answer).
//   information and status answers: counter=N (head counter), journeybytes=0..4,
//     producetime=TEXT|none, version=HEX|none, status=NAME+NAME|cycle|none,
//     statusbytes=HEX; profiles raw-query, version4, portable.
//   parameter block families: profile=godwit|dunlin|avocet|avocet_bittern|
//     siskin|ibis|thrush|warbler|merlin|vireo|tanager|shrike|puffin|oriole|
//     curlew (sim/BlockFamilies.h); version=none silences the version query.
//   portable key-number printers: profile=egret-wifi|egret-ethernet (sim/EgretProfile.h);
//     silentafter=N, scanlate=MS, scannever=1
//   key-number settings: profile=linnet (sim/LinnetProfile.h); nokey=N makes
//     key N silent.
//   Ethernet settings (text commands): eth_dhcp, eth_ip, eth_mask,
//     eth_gateway, changed with set.NAME=VALUE and by setval.
//
// Prints one line per printer ("tcp 127.0.0.2:9100 MODEL" or "serial
// /dev/pts/N MODEL"), then "ready"; serves until SIGINT or SIGTERM. Nothing
// else is written to standard output unless --log asks for the traffic log
// (SimServer::setLog) after "ready". The log never holds up the printers:
// a LogWriter thread writes it, and lines that a reader of standard output
// does not take in time are dropped and counted ("log: N lines dropped"), so
// a test that reads only up to "ready" cannot stall them.
#include <sys/prctl.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "connection/PortSetting.h"
#include "core/Clock.h"
#include "core/TextFiles.h"
#include "sim/DiscoveryResponder.h"
#include "sim/FaultPlan.h"
#include "sim/LogWriter.h"
#include "sim/PrinterRange.h"
#include "sim/SimServer.h"

namespace {

// The servers that share the printers out (see main); each stops on a signal.
constexpr std::size_t kMaxServers = 4;
zarvo::sim::SimServer* g_servers[kMaxServers] = {};

void onSignal(int) {
    for (auto* s : g_servers)
        if (s) s->stop();
}

// The usage text; with `why` on standard error and exit code 2, without it
// (--help) on standard output and exit code 0.
int usage(const std::string& why) {
    std::FILE* out = why.empty() ? stdout : stderr;
    if (!why.empty()) std::fprintf(stderr, "zarvo-sim: %s\n", why.c_str());
    std::fprintf(
        out,
        "usage: zarvo-sim [--printer ADDRESS[:PORT][,KEY=VALUE...]]... [--serial KEY=VALUE,...]...\n"
        "                 [--address 127.0.0.1] [--port 9100] [--profile SETUP] [--log] [--files DIR]\n"
        "  SETUP: the KEY=VALUE parts, separated by ',' or ';'\n"
        "  KEY=VALUE: profile=tspl-flavour1|flavour2|two-language|block-only|cpcl|esc|dpl, model=, sn=,\n"
        "             flavour=1|2, language=0..5, vid=HEX, pid=HEX, ram=, flash=, set.NAME=VALUE,\n"
        "             silent=1, delay=MS, drop=N, badmarker=1, badsum=1, split=N, splitdelay=MS,\n"
        "             splitgap=READS, oversize=N\n"
        // control codes
        "  profile=dpl: a DPL printer (ppl \"dpl\"); it takes the control-character set switch\n"
        "             (start character, KcCC, S|1|2) and changes control_codes, which\n"
        "             set.control_codes=standard|alternate|alternate-2 sets at start; it answers\n"
        "             the line ~!T with its model\n"
        "  information and status: profile=raw-query|version4|portable,\n"
        "             counter=N (head counter: journey, mileage, get_counter heat),\n"
        "             journeybytes=0..4 (journey answer cut to N bytes), producetime=TEXT|none,\n"
        "             version=HEX|none (ZZZGETVERSION answer), status=NAME+NAME|cycle|none\n"
        "             (NAME: HeadTooHot, CoverOpen, PState1, PaperNearEnd, ...), statusbytes=HEX,\n"
        "             sn=XXXXX... (a serial without a date)\n"
        "  parameter block families: profile=godwit|dunlin|avocet|avocet_bittern|siskin|ibis|\n"
        "             thrush|warbler|merlin|vireo|tanager|shrike|puffin|oriole|curlew: a printer of\n"
        "             that family keeping its settings in the block (warbler ESC, curlew CPCL, the\n"
        "             others TSPL); dunlin, avocet and siskin answer the version query,\n"
        "             version=none makes them silent (the older firmware of those families)\n"
        "  key numbers: profile=linnet: a Linnet-family printer answering getkey/setkey for 203,\n"
        "             202, 108, 404, 414 (bytes), 208 (16 bits), 236, 213, 206, 416 (bytes) and taking\n"
        "             do reset_printer; nokey=N (repeatable, any key-number printer): key N does not\n"
        "             answer (e.g. linnet,nokey=404)\n"
        "  portable key-number printers: profile=egret-wifi|egret-ethernet: every key of the\n"
        "             portable parameter form (Bluetooth, paper, density, speed, stop position,\n"
        "             Wi-Fi or Ethernet, code page, ...); egret-wifi answers getval wifi_version\n"
        "             and do wifi_scan 3000 ms later with UTF-8 network names; both take\n"
        "             save_param_zone and reset_printer. Faults: silentafter=N (only the first N\n"
        "             commands of each connection are answered), scanlate=MS (the scan answers\n"
        "             that much later), scannever=1 (the scan never answers)\n"
        "  key/value parameter forms: profile=kestrel (ZL-420T, text commands, answering every\n"
        "             name the form reads; Bluetooth name Printer-1A2B), kestrel-dpl (ZL-440D, ppl\n"
        "             \"dpl\", settable control_codes, takes the raw tear-off line start byte +\n"
        "             KcPJ+N CR LF and notes it with its start byte), kestrel-flavour2 (ZL-425K,\n"
        "             the form's keys at their widths: 0x6C 4 bytes, 0xD0 signed 16 bits, 0x68 a\n"
        "             12-byte text, ...), plover (ZL-620P, text commands)\n"
        "  savefirst=1 (any profile): settings persist only after a save action: setval/setkey\n"
        "             change what is answered at once, do save_param / save_param_zone keep it,\n"
        "             do reset_printer drops the connection and what was not saved\n"
        "  stale=TEXT: these bytes wait to be read on every new connection\n"
        "  dropset=N: a connection drops at its Nth setval/setkey, which is not stored\n"
        "  Ethernet (text commands): tspl-flavour1 answers eth_dhcp (on|off), eth_ip, eth_mask and\n"
        "             eth_gateway (on, 127.0.0.2, 255.0.0.0, 127.0.0.1); set.eth_dhcp=off,\n"
        "             set.eth_ip=127.0.0.9 and the like start it with others; setval stores them\n"
        "             (an address sent with a \".\" after each part is kept without the last one)\n"
        // RFID encoder and scanner
        "  RFID: profile=rfid (ZL-620P) or rfid-special (ZL-720R, the RFID special model), or\n"
        "             rfid=1 on any printer: setval \"rfid_wr\" r,h,2,1,<len> (the tag's first len\n"
        "             bytes as hexadecimal text), w,h,2,1,<hex> (ok 00 ok 00), s,h,2,1,<len>,<hex>\n"
        "             (written, then read); rfid_power_level / rfid_rssi_level set (ok 00) and\n"
        "             read back, rfid_version, do rfid_calibrate; the special model answers a tag\n"
        "             command after its CPCL job \"! 0 200 200 240 1\" / \"PRINT\"; rfid.tag=HEX\n"
        "             (tag memory, at least 12 bytes), rfid.special=1, rfid.lower=1 (lower-case\n"
        "             answers), rfid.version=TEXT; faults: rfidfault=notag|error|writefail|differs|\n"
        "             plainok|silent\n"
        "  scanner: profile=scanner (ZL-730S) or scan=TEXT on any printer: do \"scan_trigger\"\n"
        "             is answered with TEXT (\\r, \\n, \\t, \\\", \\\\ and \\xHH stand for those bytes;\n"
        "             \\x2C is a comma); faults: scanmiss=K (the first K triggers bring nothing),\n"
        "             scanoff=1 (no trigger brings anything)\n"
        // file store
        "  stored files (every printer): key/value bitmaps, labels, autoform with block\n"
        "             (do \"download\") and chunk (setval \"file_info\") transfers, RAM and flash\n"
        "             areas of ram= and flash= bytes and their capacity answers; TSPL (ppl tsc)\n"
        "             DOWNLOAD E, ~!F (names each followed by CR, then LF), KILL E, RUN and the\n"
        "             SIZE/CLS/PUTBMP/PRINT label; DPL (ppl dpl) IEB upload, WG list, xEG, labels;\n"
        "             ZPL (set.ppl=zpl) ~DGE, ^HWE:*.GRF list, ^IDE, ^XGE; pictures and printed\n"
        "             labels are rendered; faults: ackno=1 (block acks echo another packet\n"
        "             number), ackstatus=N (acks carry status N), acksum=1 (wrong block ack sum),\n"
        "             ackdelay=MS (late acks), announce=ok|o|none (answer to do \"download\" and\n"
        "             setval \"file_info\"), packlen=none|N (pack_length unanswered or N),\n"
        "             capacity=ok|none|junk (capacity answers missing or not numbers), full=1\n"
        "             (no free memory: packets and announcements refused), drop=N (above)\n"
        // fonts
        "  fonts (every printer): key/value fonts as stored files (getval \"fonts\", the block\n"
        "             and chunk transfers, do \"delete\" \"fonts\"), TSPL fonts as DOWNLOAD E files;\n"
        "             ZPL (set.ppl=zpl) ~DSE:NAME.FNT,<size>, (2 x size bytes, kept as NAME.TTF),\n"
        "             ^HWE:*.TTF list, ^IDE; DPL (ppl dpl) iET upload (<id><name>, 8 hex digits of\n"
        "             size), WF list with AVAIL, xE delete; font libraries: do\n"
        "             \"font_download_quick\", raw \"ZZZFONTDL \", do \"userfont_download\" \"<enc>\"\n"
        "             answered OK, then block packets of 1024 bytes (4096 with\n"
        "             set.font_packet_size=4096) filled with FF, each acknowledged with 12 bytes;\n"
        "             faults: announce=o|none, acksum=1, fontstatusat=N (packet N, from 1,\n"
        "             answered with status 1), fontkeep=NAME (a key-number delete of that font is\n"
        "             answered NG and it stays), silent=1, drop=N\n"
        // firmware package mode
        "  firmware packages (every printer): do \"dfu\" starts package mode; each 76-byte\n"
        "             section header is answered with one status byte (0), its S data bytes\n"
        "             are taken without answer; no further header within pkgquiet=MS (1000)\n"
        "             ends the package and the result byte follows pkgflash=MS (2000) later;\n"
        "             the received package is kept as firmware-package (--files); faults:\n"
        "             pkgstatus=K with pkgat=N (status K after header N, default 1),\n"
        "             pkgsilentat=N (no status after header N), pkgdropat=N (connection lost\n"
        "             when header N arrives; the printer stays gone), pkgresult=K (result K),\n"
        "             pkgresultlate=1 (result after 101 s), pkgnoresult=1 (no result)\n"
        // firmware update mode
        "  firmware update mode (every printer): do \"enter_ota\" (answered OK with quickota=1,\n"
        "             otherwise a reboot: the connection drops, connections are refused for\n"
        "             reboot=MS|never, default 3000), raw 1D 75 55 AA (a reboot), do \"wifi_enter_ota\"\n"
        "             (the Wi-Fi module image); then pack_length as 4 bytes (otasize=N, default\n"
        "             4096), do \"ota\" packets checked and acknowledged with 8 bytes, ^END noted;\n"
        "             set.update_method=BIN|DFU answers getval update_method; faults: otapacklen=2|0,\n"
        "             otaerr=N (status 1 for packet N), otasilent=N, otadrop=N, otalate=N with\n"
        "             otalatems=MS (packet N acknowledged that much later)\n"
        // test text printing
        "  test text (every printer): TSPL SIZE/CLS/TEXT/PRINT, CPCL \"! 0 200 200 H 1\" ... PRINT,\n"
        "             ZPL ^XA ... ^FD ... ^XZ, EPL (language=5 or set.ppl=epl) N / A... / P1, plain text ending\n"
        "             in three CR LF are printed jobs (language, size, the text lines; --log shows\n"
        "             them as \"printed ...\" lines); setval viet_mode is stored; key312=N and\n"
        "             key206=N (0-255) set the one-byte keys the print-text dispatch reads (text\n"
        "             mode 4/5/7, paper type 0/1/7; the printer then answers key-number frames);\n"
        "             set.media_sensor=gap|bline|continuous is the paper mode\n"
        "  --files DIR: every received file (.bin), its picture (.png) and every printed\n"
        "             label (printed-N.png) go to DIR/<address>_<port>/\n"
        // network search
        "  --discovery ADDRESS: answer the network search on UDP at this loopback address\n"
        "             (never the wildcard address), on ports 3289 (picker) and 8089 (batch update)\n"
        "             or only on --discovery-port PORT (0: the system picks one); each --printer\n"
        "             answers with one datagram of CR LF lines: its address (\":port\" when not\n"
        "             9100), model, MAC, firmware version, mask, serial number, gateway, name;\n"
        "             prints \"udp ADDRESS:PORT search\" before \"ready\"\n"
        "  --answer-spread MS: the answers are spread evenly over MS milliseconds\n"
        "  search answer of a printer: name=TEXT (line 8), answer=once|none|twice|badip (line 1\n"
        "             not an address), answerlines=N (only the first N lines), answerdelay=MS\n"
        "  --printers N,first=ADDRESS[,port=P][,KEY=VALUE...]: N printers with the same setup on\n"
        "             consecutive loopback addresses from ADDRESS (127.0.0.2, 127.0.0.3, …), each on TCP\n"
        "             port P (9100) with the firmware handlers; combines with --printer (e.g. one\n"
        "             printer more with a fault); the open-file limit is raised so a thousand fit\n"
        "  --log: after \"ready\", the traffic and the printed jobs on standard output (lines nobody\n"
        "             reads in time are dropped)\n");
    return why.empty() ? 0 : 2;
}

constexpr std::size_t kProgramTrafficBytes = 64 * 1024;

std::shared_ptr<zarvo::sim::SimulatedPrinter> makePrinter(const std::string& setup, zarvo::Clock& clock,
                                                          std::string* error) {
    auto parsed = zarvo::sim::PrinterSetup::parse(setup, error);
    if (!parsed) return nullptr;
    auto printer = std::make_shared<zarvo::sim::SimulatedPrinter>(parsed->profile, &clock);
    printer->faults() = parsed->faults;
    // The byte record is for tests that drive a printer in their own process;
    // here nobody reads it (the traffic shows in the log), and a thousand
    // printers taking megabytes each must not keep them all.
    printer->traffic().setCapacity(kProgramTrafficBytes);
    printer->files().keepFirmware = false;  // kept where a files folder is given
    return printer;
}

}  // namespace

int main(int argc, char** argv) {
    // A simulator started by a test ends with the test.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<std::string> printers, serials;
    std::string address = "127.0.0.1", port = std::to_string(zarvo::kDefaultPrinterTcpPort), defaultSetup;
    bool logTraffic = false;
    std::string filesDir;          // --files: received files and pictures are written below it
    std::string discoveryAddress;  // --discovery: the search is answered on UDP there
    std::vector<int> discoveryPorts = {3289, 8089};
    long long answerSpread = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--printer" && (v = value())) printers.emplace_back(v);
        else if (a == "--printers" && (v = value())) {
            std::string error;
            auto range = zarvo::sim::ExpandPrinterRange(v, &error);
            if (!range) return usage(error);
            printers.insert(printers.end(), range->begin(), range->end());
        } else if (a == "--serial" && (v = value())) serials.emplace_back(v);
        else if (a == "--address" && (v = value())) address = v;
        else if (a == "--port" && (v = value())) port = v;
        else if (a == "--profile" && (v = value())) defaultSetup = v;
        else if (a == "--log") logTraffic = true;
        else if (a == "--files" && (v = value())) filesDir = v;
        else if (a == "--discovery" && (v = value())) discoveryAddress = v;
        else if (a == "--discovery-port" && (v = value())) {
            auto p = zarvo::parseInteger(v);
            if (!p || *p < 0 || *p > 65535) return usage("bad --discovery-port");
            discoveryPorts = {static_cast<int>(*p)};
        } else if (a == "--answer-spread" && (v = value())) {
            auto ms = zarvo::parseInteger(v);
            if (!ms || *ms < 0 || *ms > 600000) return usage("bad --answer-spread");
            answerSpread = *ms;
        } else if (a == "--help" || a == "-h") return usage("");
        else return usage("unknown or incomplete argument '" + a + "'");
    }
    if (printers.empty() && serials.empty())
        printers.push_back(address + ":" + port + (defaultSetup.empty() ? "" : "," + defaultSetup));

    // A listener and a connection per printer, plus the search sockets.
    if (const long limit = zarvo::sim::RaiseOpenFileLimit();
        limit >= 0 && limit < static_cast<long>(2 * printers.size() + 64))
        std::fprintf(stderr, "zarvo-sim: only %ld open files allowed for %zu printers\n", limit, printers.size());
    zarvo::SystemClock clock;
    std::unique_ptr<zarvo::sim::LogWriter> log;  // outlives the server, which logs until it is gone
    // Each server runs its printers on a thread of its own. Many printers are
    // shared out over a few servers, so that hosts streaming to a hundred
    // printers at once are not all served by one thread (a printer answers
    // a section header only once it has read what came before it).
    const std::size_t serverCount = std::clamp<std::size_t>((printers.size() + 15) / 16, 1, kMaxServers);
    std::vector<std::unique_ptr<zarvo::sim::SimServer>> servers;
    for (std::size_t i = 0; i < serverCount; ++i) servers.push_back(std::make_unique<zarvo::sim::SimServer>());
    zarvo::sim::SimServer& server = *servers[0];
    std::size_t nextServer = 0;
    zarvo::sim::DiscoveryResponder discovery;
    discovery.setSpreadMs(static_cast<int>(answerSpread));
    std::vector<std::string> lines;
    for (const auto& setup : printers) {
        auto comma = setup.find(',');
        std::string where = setup.substr(0, comma);
        std::string rest = comma == std::string::npos ? "" : setup.substr(comma + 1);
        std::string host = where;
        long long tcpPort = zarvo::kDefaultPrinterTcpPort;
        if (auto colon = where.find(':'); colon != std::string::npos) {
            host = where.substr(0, colon);
            auto p = zarvo::parseInteger(where.substr(colon + 1));
            if (!p || *p < 0 || *p > 65535) return usage("bad port in '" + where + "'");
            tcpPort = *p;
        }
        std::string error;
        zarvo::sim::DiscoveryAnswer answer;
        auto setupRest = zarvo::sim::TakeDiscoveryKeys(rest, answer, &error);
        if (!setupRest) return usage(error);
        auto printer = makePrinter(*setupRest, clock, &error);
        if (!printer) return usage(error);
        int bound = servers[nextServer++ % serverCount]->listenTcp(host, static_cast<int>(tcpPort), printer, &error);
        if (bound < 0) {
            std::fprintf(stderr, "zarvo-sim: %s\n", error.c_str());
            return 1;
        }
        if (!filesDir.empty()) {
            // One folder per printer, named by its address and port.
            const std::string folder = filesDir + "/" + host + "_" + std::to_string(bound);
            std::filesystem::create_directories(folder);
            printer->files().outputDir = folder;
        }
        lines.push_back("tcp " + host + ":" + std::to_string(bound) + " " + printer->profile().model);
        answer.address = host;
        answer.tcpPort = bound;
        answer.model = printer->profile().model;
        answer.serialNumber = printer->profile().serialNumber;
        discovery.add(std::move(answer));
    }
    if (!discoveryAddress.empty()) {
        for (int p : discoveryPorts) {
            std::string error;
            int bound = discovery.bind(discoveryAddress, p, &error);
            if (bound < 0) {
                std::fprintf(stderr, "zarvo-sim: %s\n", error.c_str());
                return 1;
            }
            lines.push_back("udp " + discoveryAddress + ":" + std::to_string(bound) + " search");
        }
        discovery.start();
    }
    for (const auto& setup : serials) {
        std::string error;
        auto printer = makePrinter(setup, clock, &error);
        if (!printer) return usage(error);
        std::string path = server.openPty(printer, &error);
        if (path.empty()) {
            std::fprintf(stderr, "zarvo-sim: %s\n", error.c_str());
            return 1;
        }
        lines.push_back("serial " + path + " " + printer->profile().model);
    }
    for (const auto& l : lines) std::printf("%s\n", l.c_str());
    std::printf("ready\n");
    std::fflush(stdout);
    if (logTraffic) {
        // From here on standard output is the log writer's alone.
        log = std::make_unique<zarvo::sim::LogWriter>(STDOUT_FILENO);
        for (auto& sv : servers) sv->setLog([w = log.get()](std::string line) { w->line(std::move(line)); });
    }

    for (std::size_t i = 0; i < serverCount; ++i) g_servers[i] = servers[i].get();
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::vector<std::thread> others;
    for (std::size_t i = 1; i < serverCount; ++i) others.emplace_back([s = servers[i].get()] { s->run(); });
    server.run();
    for (auto& sv : servers) sv->stop();
    for (auto& t : others) t.join();
    return 0;
}
