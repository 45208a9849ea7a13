// Block and chunk packets with their acknowledgements, and the sender's
// endings against in-memory printers: every packet accepted, a refused or
// garbled acknowledgement, a dropped connection, cancel between packets.
#include <gtest/gtest.h>

#include <numeric>

#include "DownloadsBench.h"
#include "downloads/DownloadJob.h"
#include "downloads/TransferPackets.h"
#include "protocol/ChannelTransport.h"
#include "support/JobEndingPrinter.h"

using namespace zarvo;
using zarvo::test::DownloadsBench;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Byte i is (i × 7 + 3) mod 256; for example, i = 37 gives 262 mod 256 = 6. Neighbouring bytes
// therefore differ, and a misplaced offset changes the data.
Bytes counting(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return b;
}

// Reads n bytes from offset at as a little-endian number: bytes 0x00, 0x04 give 1024.
std::uint32_t le(const Bytes& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return v;
}

// Copies a string's characters as bytes, without a terminating zero.
Bytes span(std::string_view s) { return Bytes(s.begin(), s.end()); }

// An acknowledgement that accepts `packet`.
Bytes goodAck(const Bytes& packet) {
    // Takes the packet's first 8 bytes (fixed header and packet number) and adds a two-byte status
    // of 0 at offsets 8 and 9. Then it appends ByteSum16 of those 10 bytes, low byte first, for 12
    // bytes in all. The ack tables change one of these fields at a time.
    Bytes ack(packet.begin(), packet.begin() + 8);
    ack.push_back(0);
    ack.push_back(0);
    const auto sum = ByteSum16(ack);
    ack.push_back(static_cast<std::uint8_t>(sum));
    ack.push_back(static_cast<std::uint8_t>(sum >> 8));
    return ack;
}

}  // namespace

// Block packet layout as checked here: 4 fixed bytes, the packet number at 4, the data count at 8,
// data from 10, then a 2-byte sum at 1034. That makes 10 + 1024 + 2 = 1036 bytes for every packet.
TEST(TransferPackets, PacketsSizesAndAcknowledgements) {
    // 2048 bytes: two packets of 1036 bytes, numbers 0 and 1.
    const Bytes two = counting(2048);
    EXPECT_EQ(PacketCount(two.size(), 1024), 2u);
    for (std::uint32_t k = 0; k < 2; ++k) {
        // Packet k covers data offset k × 1024.
        const Bytes p = BlockPacket(two, k * 1024, 1024);
        ASSERT_EQ(p.size(), 1036u) << "packet " << k;
        EXPECT_EQ(Bytes(p.begin(), p.begin() + 4), (Bytes{0xDD, 0xCC, 0xBB, 0xAA}));
        EXPECT_EQ(le(p, 4, 4), k);
        EXPECT_EQ(le(p, 8, 2), 1024u);
    }
    // 1025 bytes: the second packet has n = 1, 1023 zero bytes of fill, a sum over 11 bytes.
    const Bytes odd = counting(1025);
    const Bytes last = BlockPacket(odd, 1024, 1024);
    ASSERT_EQ(last.size(), 1036u);
    EXPECT_EQ(le(last, 8, 2), 1u);
    // The fill runs from offset 11 up to the sum at 1034 and is left out of the sum, which covers
    // only the 10 header bytes and the one data byte.
    EXPECT_TRUE(std::all_of(last.begin() + 11, last.begin() + 1034, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(le(last, 1034, 2), ByteSum16(std::span(last).first(11)));
    // An offset at or past the end of the data, or a packet size of 0, yields an empty packet.
    EXPECT_TRUE(BlockPacket(odd, 2048, 1024).empty());
    EXPECT_TRUE(BlockPacket(odd, 0, 0).empty());

    // The chunk CRC and packet.
    EXPECT_EQ(ChunkCrc32(span("abc")), 0x359A672Fu);
    EXPECT_EQ(ChunkCrc32(span("123456789")), 0xD202D277u);
    // Chunk packet for the 1-byte remainder: an 18-byte text header, offset 1024 at 18, length 1
    // at 22 and the CRC of the data at 26. The data byte follows at 30, giving 31 bytes with no
    // fill.
    const Bytes chunk = ChunkPacket(odd, 1024, 1024);
    ASSERT_EQ(chunk.size(), 31u);
    EXPECT_EQ(std::string(chunk.begin(), chunk.begin() + 18),
              std::string("\x1B\x1C\x26\x20\x56\x31\x20", 7) + "do \"file\"\r\n");
    EXPECT_EQ(le(chunk, 18, 4), 1024u);
    EXPECT_EQ(le(chunk, 22, 4), 1u);
    EXPECT_EQ(le(chunk, 26, 4), ChunkCrc32(std::span(odd).last(1)));

    // pack_length answers; a size of 0 never divides.
    struct Size {
        int number;
        Bytes answer;
        int count;
        std::size_t size;
    } sizes[] = {
        {1, {0x00, 0x08, 0, 0}, 4, 2048},
        {2, {0, 0, 0, 0}, 4, 1024},
        {3, {0x00, 0x08, 0}, 3, 1024},
        {4, {}, -1, 1024},
        {5, {}, 0, 1024},
    };
    for (const Size& s : sizes) EXPECT_EQ(PacketSizeFromAnswer(s.answer, s.count), s.size) << "row " << s.number;
    // A size of 0 is counted as 1024: 2049 bytes need 2 full packets plus 1 byte, so 3.
    EXPECT_EQ(PacketCount(2049, 0), 3u);

    // Free space: equal to the total is enough, one byte less is not, unknown never refuses.
    EXPECT_TRUE(FitsFreeSpace(2048, 2048));
    EXPECT_FALSE(FitsFreeSpace(2047, 2048));
    EXPECT_TRUE(FitsFreeSpace(std::nullopt, 2048));

    // Acknowledgements.
    const Bytes packet = BlockPacket(two, 1024, 1024);
    // Copies the good acknowledgement and replaces one byte, so each row spoils a single field.
    auto changed = [&](std::size_t at, std::uint8_t value) {
        Bytes a = goodAck(packet);
        a[at] = value;
        return a;
    };
    // Kept apart so the short row can drop its last byte, leaving 11 of 12.
    const Bytes ack11 = goodAck(packet);
    struct Ack {
        int number;
        Bytes ack;
        bool readOk;
        AckVerdict verdict;
    } acks[] = {
        {1, goodAck(packet), true, AckVerdict::Accepted},
        {2, changed(4, 0), true, AckVerdict::NotThisPacket},  // packet number 0 instead of 1
        {3, changed(8, 1), true, AckVerdict::Refused},
        {4, changed(10, 0xEE), true, AckVerdict::BadChecksum},
        {5, Bytes(ack11.begin(), ack11.end() - 1), true, AckVerdict::Short},
        {6, changed(8, 1), false, AckVerdict::Accepted},  // a failed read with 12 matching bytes counts
        {7, changed(0, 0), false, AckVerdict::NotThisPacket},
    };
    // Row 3 sets the status at offset 8, and row 4 spoils the sum's low byte at 10. With a failed
    // read, a changed status is still Accepted, while a changed first byte gives NotThisPacket.
    for (const Ack& a : acks) EXPECT_EQ(CheckBlockAck(packet, a.ack, a.readOk), a.verdict) << "row " << a.number;
    // Chunk acknowledgements here are 8 bytes: a 3-byte prefix, four further bytes, and a status
    // at 7 where 0 accepts and 1 refuses. A changed prefix gives NotThisPacket and 7 bytes give
    // Short. A failed read of 8 bytes is Accepted even with a wrong prefix and status.
    struct ChunkAck {
        int number;
        Bytes ack;
        bool readOk;
        AckVerdict verdict;
    } chunkAcks[] = {
        {1, {0x1B, 0x1C, 0x26, 1, 2, 3, 4, 0}, true, AckVerdict::Accepted},
        {2, {0x1B, 0x1C, 0x26, 1, 2, 3, 4, 1}, true, AckVerdict::Refused},
        {3, {0x1B, 0x1C, 0x27, 1, 2, 3, 4, 0}, true, AckVerdict::NotThisPacket},
        {4, {0x1B, 0x1C, 0x26, 1, 2, 3, 4}, true, AckVerdict::Short},
        {5, {0x1B, 0x1C, 0x27, 1, 2, 3, 4, 9}, false, AckVerdict::Accepted},
    };
    for (const ChunkAck& a : chunkAcks) EXPECT_EQ(CheckChunkAck(a.ack, a.readOk), a.verdict) << "row " << a.number;
}

namespace {

// Runs a transfer of `data` to the bench's printer as the file window does:
// the port opened, the announcement, the packets, the port closed.
struct Transfer {
    JobEnding ending;
    // Packets the job counted as sent, read after run returns.
    std::size_t sent = 0;
    // Each (done, total) pair the job reported, in order.
    std::vector<std::pair<std::size_t, std::size_t>> progress;
};

// Records every progress report and hands done to an optional callback, which lets a test act on
// the running job between packets.
class Listener : public JobListener {
public:
    std::function<void(std::int64_t)> onProgress;
    std::vector<std::pair<std::size_t, std::size_t>> seen;
    void jobProgress(std::int64_t done, std::int64_t total) override {
        seen.emplace_back(done, total);
        if (onProgress) onProgress(done);
    }
};

// Builds a job of kind bitmaps with 1024-byte packets and runs it through TransferJob with before
// and close steps. The steps and the callback capture locals by reference, which holds because
// they are only called inside transfer.run.
Transfer runTransfer(DownloadsBench& b, Bytes data, TransferProtocol protocol,
                     std::function<void(TransferJob&, std::int64_t)> onProgress = {}) {
    auto job = std::make_shared<DownloadJob>();
    job->data = std::move(data);
    job->packetSize = 1024;
    job->kind = "bitmaps";
    job->fileName = protocol == TransferProtocol::Block ? "E_LOGO.GRF" : "logo.bmp";
    PrinterChannel& channel = b.ctx.printerChannel;
    ChannelTransport transport(channel, ChannelTransport::Route::OpenTsplChannel);
    KeyValueProtocol kv(b.ctx.keyValue, transport);
    TransferJob::Steps steps;
    // Opens the bench port and prepares the job, then announces the file. Block sends the download
    // command and reads a two-byte reply; chunk sets file_info with the total length. Neither
    // reply is checked, and the step always reports finished.
    steps.before = [&](JobContext&) {
        channel.ChannelOpen(DownloadsBench::kPort);
        job->prepare();
        if (protocol == TransferProtocol::Block) {
            kv.DoCmdQuotedArgs("download", "bitmaps", job->fileName);
            std::uint8_t ok[2];
            std::size_t got = 0;
            channel.ChannelReadFull(ok, 2, &got, 100, 2);
        } else {
            std::uint8_t reply[3];
            kv.SetValRead("file_info", "len:" + std::to_string(job->total()) + ";type:bitmaps;name:logo.bmp;", reply);
        }
        return JobEnding::finished();
    };
    // The close step is what every test checks with portClosed, on success, failure and cancel
    // alike.
    steps.close = [&] { channel.ChannelClose(); };
    TransferJob transfer("transfer", job, channel, protocol, TransferTiming{}, steps);
    Listener listener;
    // The callback receives the transfer by reference, so it can call requestCancel while run is
    // still in progress.
    if (onProgress) listener.onProgress = [&](std::int64_t done) { onProgress(transfer, done); };
    Transfer out;
    out.ending = transfer.run(&listener);
    out.sent = job->sent;
    out.progress = listener.seen;
    return out;
}

}  // namespace

// For both protocols, 2500 bytes at 1024 per packet split as 1024 + 1024 + 452, so 3 packets and a
// last progress of (3, 3). The stored file equals the data, so the last packet's fill is not
// stored.
TEST(DownloadJob, EveryPacketAcceptedStoresTheFileAndClosesTheConnection) {
    for (auto protocol : {TransferProtocol::Block, TransferProtocol::Chunk}) {
        const bool block = protocol == TransferProtocol::Block;
        // The chunk protocol runs against the flavour2 profile, block against the default one.
        DownloadsBench b("Zarvo ZL-420T", block ? "" : "profile=flavour2");
        const Bytes data = counting(2500);
        const Transfer t = runTransfer(b, data, protocol);
        EXPECT_EQ(t.ending, JobEnding::finished()) << block;
        EXPECT_EQ(t.sent, 3u);
        ASSERT_FALSE(t.progress.empty());
        EXPECT_EQ(t.progress.back(), (std::pair<std::size_t, std::size_t>{3, 3}));
        const sim::StoredFile* file = b.printer->files().find("bitmaps", block ? "E_LOGO.GRF" : "logo.bmp");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->bytes, std::string(data.begin(), data.end()));
        EXPECT_TRUE(b.portClosed());
    }
}

TEST(DownloadJob, RefusedOrGarbledAcknowledgementsEndOnceWithTheirMessage) {
    // Each setup string spoils one acknowledgement or the connection, and every row except 5 stops
    // after one packet. Only a bad sum has its own key, _Err_CheckSum. For the delays, 500 ms fits
    // within 200 + 4 × 150 = 800 ms, while 2000 ms does not.
    struct Row {
        int number;
        const char* setup;
        TransferProtocol protocol;
        JobEnding ending;
        std::size_t sent;
    } rows[] = {
        {1, "ackno=1", TransferProtocol::Block, JobEnding::failed("FormGDL_ErrIO", 0), 1},
        {2, "ackstatus=1", TransferProtocol::Block, JobEnding::failed("FormGDL_ErrIO", 0), 1},
        {3, "acksum=1", TransferProtocol::Block, JobEnding::failed("_Err_CheckSum", 0), 1},
        {4, "silent=1", TransferProtocol::Block, JobEnding::failed("FormGDL_ErrIO", 0), 1},
        // The acknowledgement comes within the reads' 200 + 4 × 150 ms: accepted.
        {5, "ackdelay=500", TransferProtocol::Block, JobEnding::finished(), 3},
        {6, "ackdelay=2000", TransferProtocol::Block, JobEnding::failed("FormGDL_ErrIO", 0), 1},
        // 1036 + 500 bytes: the connection drops inside the second packet.
        {7, "drop=1600", TransferProtocol::Block, JobEnding::failed("FormGDL_ErrIO", 0), 1},
        {8, "profile=flavour2,ackstatus=1", TransferProtocol::Chunk, JobEnding::failed("FormGDL_ErrIO", 0), 1},
    };
    for (const Row& r : rows) {
        DownloadsBench b("Zarvo ZL-420T", r.setup);
        const Transfer t = runTransfer(b, counting(2500), r.protocol);
        EXPECT_EQ(t.ending.outcome, r.ending.outcome) << "row " << r.number;
        EXPECT_EQ(t.ending.messageKey, r.ending.messageKey) << "row " << r.number;
        EXPECT_EQ(t.sent, r.sent) << "row " << r.number;
        // Every ending, failed or not, leaves the port closed.
        EXPECT_TRUE(b.portClosed()) << "row " << r.number;
    }
}

// 5000 bytes make 5 packets (4 × 1024 + 904). Cancelling when progress reports 2 done must stop
// before the third is written, shown both by sent and by exactly two "block " lines in the
// printer's command log.
TEST(DownloadJob, CancelBetweenPacketsWritesNoFurtherPacket) {
    DownloadsBench b("Zarvo ZL-420T", "");
    const Transfer t = runTransfer(b, counting(5000), TransferProtocol::Block, [](TransferJob& job, std::int64_t done) {
        if (done == 2) job.requestCancel();
    });
    EXPECT_EQ(t.ending, JobEnding::cancelled());
    EXPECT_EQ(t.sent, 2u);
    const auto log = b.printer->commandLog();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("block "); }), 2);
    EXPECT_TRUE(b.portClosed());
}
