// The handler framework: where a handler goes among the built-in ones, and
// the raw bytes a handler claims after a command (a transfer's payload).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/SimulatedPrinter.h"

namespace zarvo::sim {
namespace {

using namespace std::string_literals;
const std::string P = "\x1B\x1C\x26\x20\x56\x31\x20"s;  // the key/value head

// A file transfer as it will come: the key/value head, `do "file" "NAME"
// SIZE` CR LF, then SIZE bytes of payload. It notes "file NAME SIZE" when
// the head line is in, "file-done NAME" after the last payload byte, and
// answers "OK" CR LF then.
class FileTransferHandler : public CommandHandler {
public:
    Match handle(SimulatedPrinter& printer, std::string_view input) override {
        const std::string start = P + "do \"file\" ";
        if (input.size() < start.size()) return {start.starts_with(input) ? Outcome::NeedMore : Outcome::NotMine, 0};
        if (!input.starts_with(start)) return {};
        const auto end = input.find("\r\n");
        if (end == std::string_view::npos) return {Outcome::NeedMore, 0};
        const std::string_view line = input.substr(start.size(), end - start.size());  // "NAME" SIZE
        const auto space = line.rfind(' ');
        name_ = std::string(line.substr(1, space - 2));
        const std::size_t size = std::stoul(std::string(line.substr(space + 1)));
        payload_.clear();
        pieces_.clear();
        printer.noteCommand("file " + name_ + " " + std::to_string(size));
        left_ = size;
        return {Outcome::Handled, end + 2, Claim::Count, size};
    }
    ClaimStep takeClaimed(SimulatedPrinter& printer, std::string_view bytes) override {
        payload_.append(bytes);
        pieces_.push_back(bytes.size());
        left_ -= bytes.size();
        if (left_ == 0) {
            printer.noteCommand("file-done " + name_);
            printer.reply("OK\r\n");
        }
        return {bytes.size(), false};
    }
    void claimAbandoned(SimulatedPrinter& printer) override {
        ++abandoned_;
        printer.noteCommand("file-abandoned " + name_);
    }

    std::string name_, payload_;
    std::vector<std::size_t> pieces_;  // sizes of the pieces takeClaimed() was offered
    std::size_t left_ = 0;
    int abandoned_ = 0;
};

// A stream that lasts until the end mark 1B 04: `do "stream"` CR LF, bytes, 1B 04.
class StreamHandler : public CommandHandler {
public:
    Match handle(SimulatedPrinter&, std::string_view input) override {
        const std::string start = P + "do \"stream\"\r\n";
        if (input.size() < start.size()) return {start.starts_with(input) ? Outcome::NeedMore : Outcome::NotMine, 0};
        if (!input.starts_with(start)) return {};
        return {Outcome::Handled, start.size(), Claim::UntilDone};
    }
    ClaimStep takeClaimed(SimulatedPrinter& printer, std::string_view bytes) override {
        if (auto mark = bytes.find("\x1B\x04"); mark != std::string_view::npos) {
            data_.append(bytes.substr(0, mark));
            printer.noteCommand("stream " + std::to_string(data_.size()));
            return {mark + 2, true};
        }
        // A 1B at the end may be the start of the mark: it waits for the next byte.
        const std::size_t take = bytes.back() == '\x1B' ? bytes.size() - 1 : bytes.size();
        data_.append(bytes.substr(0, take));
        return {take, false};
    }
    std::string data_;
};

// Notes every input it is asked about; handles "SPY" CR LF.
class SpyHandler : public CommandHandler {
public:
    Match handle(SimulatedPrinter& printer, std::string_view input) override {
        seen_.emplace_back(input);
        if (!input.starts_with("SPY\r\n")) return {};
        printer.noteCommand("spy");
        return {Outcome::Handled, 5};
    }
    std::vector<std::string> seen_;
};

// A payload that would be commands if anyone parsed it: CR LF, NUL, the
// key/value head with an action, a query the printer answers, the block
// request, and 1B 04 (the stream's end mark).
const std::string kPayload = "\r\n\x00\x01"s + P + "do \"locat_learn\"\r\n\x02" + "ZZZGETSN\r\n" +
                             "\x12"
                             "b" +
                             "\x1B\x04\xFF\x00\r"s;

std::string filePacket(const std::string& name, const std::string& payload) {
    return P + "do \"file\" \"" + name + "\" " + std::to_string(payload.size()) + "\r\n" + payload;
}

// What follows the transfer, answered by the built-in handlers as ever.
const std::string kAfter = P + "getval \"density\"\r\n" + P + "do \"locat_learn\"\r\n\x02"s + "ZZZGETSN\r\n";
const std::string kAfterAnswer = "8\0ZS20240001\r\n"s;
const std::vector<std::string> kAfterLog = {"getval density", "do locat_learn [02]", "line ZZZGETSN"};

std::vector<std::string> withAfterLog(std::vector<std::string> log) {
    log.insert(log.end(), kAfterLog.begin(), kAfterLog.end());
    return log;
}

TEST(HandlerOrder, HandlerBeforeTheBuiltInsTakesAFilePacketTheKeyValueHandlerNeverSees) {
    SimulatedPrinter printer;
    auto file = std::make_shared<FileTransferHandler>();
    printer.addHandler(file, HandlerOrder::BeforeBuiltIns);
    const std::string all = filePacket("LOGO.BMP", kPayload) + kAfter;

    EXPECT_EQ(printer.onBytes(all), "OK\r\n" + kAfterAnswer);
    EXPECT_EQ(file->name_, "LOGO.BMP");
    EXPECT_EQ(file->payload_, kPayload);
    EXPECT_EQ(printer.commandLog(),
              withAfterLog({"file LOGO.BMP " + std::to_string(kPayload.size()), "file-done LOGO.BMP"}));
    // The key/value handler saw neither the head line nor the payload.
    ASSERT_EQ(printer.actions().size(), 1u);
    EXPECT_EQ(printer.actions()[0].name, "locat_learn");  // the one after the transfer
    EXPECT_EQ(printer.unknownBytes(), "");
    EXPECT_EQ(printer.lines(), std::vector<std::string>{"ZZZGETSN"});
    EXPECT_EQ(printer.blockReads(), 0);
    EXPECT_EQ(printer.received(), all);  // the traffic keeps every byte
    EXPECT_FALSE(printer.claimActive());
}

TEST(HandlerOrder, WithoutTheHandlerTheKeyValueHandlerTakesThePacketApart) {
    // What a transfer handler after the built-ins would never get to see.
    SimulatedPrinter printer;
    auto file = std::make_shared<FileTransferHandler>();
    printer.addHandler(file);  // AfterBuiltIns
    printer.onBytes(filePacket("LOGO.BMP", kPayload));
    EXPECT_EQ(file->payload_, "");
    ASSERT_FALSE(printer.actions().empty());
    EXPECT_EQ(printer.actions()[0].name, "file");
    EXPECT_EQ(printer.actions()[0].arguments, (std::vector<std::string>{"LOGO.BMP", std::to_string(kPayload.size())}));
    EXPECT_NE(printer.unknownBytes(), "");
}

TEST(HandlerOrder, PayloadSplitAcrossWritesAtEveryPoint) {
    const std::string packet = filePacket("FONT.TTF", kPayload);
    const std::string all = packet + kAfter;
    const std::vector<std::string> log =
        withAfterLog({"file FONT.TTF " + std::to_string(kPayload.size()), "file-done FONT.TTF"});
    for (std::size_t cut = 0; cut <= all.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        SimulatedPrinter printer;
        auto file = std::make_shared<FileTransferHandler>();
        printer.addHandler(file, HandlerOrder::BeforeBuiltIns);
        std::string answer = printer.onBytes(all.substr(0, cut));
        if (cut < packet.size()) {
            EXPECT_EQ(answer, "");  // nothing before the last payload byte
        }
        answer += printer.onBytes(all.substr(cut));
        EXPECT_EQ(answer, "OK\r\n" + kAfterAnswer);
        EXPECT_EQ(file->payload_, kPayload);
        EXPECT_EQ(printer.commandLog(), log);
        EXPECT_EQ(printer.unknownBytes(), "");
    }
    // One byte per write: the payload comes in as many pieces, each offered once.
    SimulatedPrinter printer;
    auto file = std::make_shared<FileTransferHandler>();
    printer.addHandler(file, HandlerOrder::BeforeBuiltIns);
    std::string answer;
    for (char c : all) answer += printer.onBytes(std::string(1, c));
    EXPECT_EQ(answer, "OK\r\n" + kAfterAnswer);
    EXPECT_EQ(file->payload_, kPayload);
    EXPECT_EQ(file->pieces_, std::vector<std::size_t>(kPayload.size(), 1));
    EXPECT_EQ(printer.commandLog(), log);
}

TEST(HandlerOrder, ACountedClaimIsNeverOfferedBytesPastItsEnd) {
    SimulatedPrinter printer;
    auto file = std::make_shared<FileTransferHandler>();
    printer.addHandler(file, HandlerOrder::BeforeBuiltIns);
    // Two transfers and a query in one write, the second transfer's head
    // arriving while the first payload is still claimed.
    const std::string all = filePacket("A", "\r\n\x00"s) + filePacket("B", "ZZZGETSN\r\n") + "ZZZGETSN\r\n";
    EXPECT_EQ(printer.onBytes(all), "OK\r\nOK\r\nZS20240001\r\n");
    EXPECT_EQ(file->payload_, "ZZZGETSN\r\n");
    EXPECT_EQ(printer.commandLog(),
              (std::vector<std::string>{"file A 3", "file-done A", "file B 10", "file-done B", "line ZZZGETSN"}));
    // A head with size 0 claims nothing.
    EXPECT_EQ(printer.onBytes(P + "do \"file\" \"C\" 0\r\nZZZGETSN\r\n"), "ZS20240001\r\n");
    EXPECT_FALSE(printer.claimActive());
}

TEST(HandlerOrder, AClaimUntilDoneLastsUntilTheHandlerSaysSo) {
    const std::string data = "\r\n\x00\x1B\x1B\x1B\x1C"s + P + "getval \"density\"\r\n" + "ZZZGETSN\r\n";
    const std::string all = P + "do \"stream\"\r\n" + data + "\x1B\x04" + "ZZZGETSN\r\n";
    for (std::size_t chunk : {all.size(), std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
        SCOPED_TRACE("writes of " + std::to_string(chunk));
        SimulatedPrinter printer;
        auto stream = std::make_shared<StreamHandler>();
        printer.addHandler(stream, HandlerOrder::BeforeBuiltIns);
        std::string answer;
        for (std::size_t at = 0; at < all.size(); at += chunk) answer += printer.onBytes(all.substr(at, chunk));
        EXPECT_EQ(stream->data_, data);
        EXPECT_EQ(answer, "ZS20240001\r\n");  // only the query after the end mark
        EXPECT_EQ(printer.commandLog(),
                  (std::vector<std::string>{"stream " + std::to_string(data.size()), "line ZZZGETSN"}));
        EXPECT_FALSE(printer.claimActive());
    }
}

TEST(HandlerOrder, ANewConnectionAbandonsAnUnfinishedClaim) {
    SimulatedPrinter printer;
    auto file = std::make_shared<FileTransferHandler>();
    printer.addHandler(file, HandlerOrder::BeforeBuiltIns);
    printer.connect();
    printer.receive(P + "do \"file\" \"BIG\" 100\r\n" + "0123456789");
    EXPECT_TRUE(printer.claimActive());
    printer.connect();
    EXPECT_FALSE(printer.claimActive());
    EXPECT_EQ(file->abandoned_, 1);
    EXPECT_EQ(printer.onBytes("ZZZGETSN\r\n"), "ZS20240001\r\n");  // commands again
    EXPECT_EQ(printer.commandLog(), (std::vector<std::string>{"file BIG 100", "file-abandoned BIG", "line ZZZGETSN"}));
}

TEST(HandlerOrder, AClaimThatNeverTakesAnythingIsAbandonedWhenTooMuchIsHeld) {
    class StuckHandler : public CommandHandler {
    public:
        Match handle(SimulatedPrinter&, std::string_view input) override {
            if (!input.starts_with("STUCK\r\n")) return {};
            return {Outcome::Handled, 7, Claim::UntilDone};
        }
        ClaimStep takeClaimed(SimulatedPrinter&, std::string_view) override { return {}; }
        void claimAbandoned(SimulatedPrinter&) override { ++abandoned_; }
        int abandoned_ = 0;
    };
    SimulatedPrinter printer;
    auto stuck = std::make_shared<StuckHandler>();
    printer.addHandler(stuck, HandlerOrder::BeforeBuiltIns);
    printer.receive("STUCK\r\nABC");
    EXPECT_TRUE(printer.claimActive());
    EXPECT_EQ(stuck->abandoned_, 0);
    // Far more than a printer holds for an unfinished command (1 MiB).
    const std::string flood(2 * 1024 * 1024, 'A');
    EXPECT_EQ(printer.onBytes(flood + "\r\nZZZGETSN\r\n"), "ZS20240001\r\n");
    EXPECT_FALSE(printer.claimActive());
    EXPECT_EQ(stuck->abandoned_, 1);
    EXPECT_EQ(printer.lines().back(), "ZZZGETSN");  // commands again
}

TEST(HandlerOrder, AHandlerThatWaitsHoldsTheHandlersAfterIt) {
    // Waits for two bytes after a do "hold" line, which the key/value handler
    // alone would take as a complete action at its CR LF.
    class HoldHandler : public CommandHandler {
    public:
        Match handle(SimulatedPrinter& printer, std::string_view input) override {
            const std::string line = P + "do \"hold\"\r\n";
            const std::string_view head = input.substr(0, line.size());
            if (!line.starts_with(head)) return {};
            if (input.size() < line.size() + 2) return {Outcome::NeedMore, 0};
            printer.noteCommand("hold [" + HexBytes(input.substr(line.size(), 2)) + "]");
            return {Outcome::Handled, line.size() + 2};
        }
    };
    SimulatedPrinter printer;
    printer.addHandler(std::make_shared<HoldHandler>(), HandlerOrder::BeforeBuiltIns);
    const std::string all = P + "do \"hold\"\r\n\x00\x01"s + P + "do \"other\"\r\n";
    for (char c : all) printer.receive(std::string(1, c));
    EXPECT_EQ(printer.commandLog(), (std::vector<std::string>{"hold [00 01]", "do other"}));
}

TEST(HandlerOrder, HandlersAfterTheBuiltInsSeeOnlyWhatTheyLeaveAndEachPlaceKeepsItsOrder) {
    SimulatedPrinter printer;
    auto first = std::make_shared<SpyHandler>(), second = std::make_shared<SpyHandler>();
    auto after = std::make_shared<SpyHandler>();
    printer.addHandler(after);
    printer.addHandler(first, HandlerOrder::BeforeBuiltIns);
    printer.addHandler(second, HandlerOrder::BeforeBuiltIns);
    EXPECT_EQ(printer.onBytes(P + "getval \"density\"\r\n" + "SPY\r\n" + "ZZZGETSN\r\n"), "8\0ZS20240001\r\n"s);
    EXPECT_EQ(printer.commandLog(), (std::vector<std::string>{"getval density", "spy", "line ZZZGETSN"}));
    // The first of the two before the built-ins took "SPY"; the second saw
    // only what the first left; the one after saw only what nobody took.
    EXPECT_EQ(first->seen_.size(), 3u);
    EXPECT_EQ(second->seen_.size(), 2u);
    EXPECT_EQ(after->seen_, std::vector<std::string>{"ZZZGETSN\r\n"});
}

}  // namespace
}  // namespace zarvo::sim
