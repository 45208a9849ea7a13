#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "sim/TrafficRecorder.h"

namespace zarvo::sim {

// A numbered setting of a key-number printer.
struct KeySetting {
    std::string value;      // the stored bytes
    std::size_t width = 0;  // bytes the printer answers (value padded with zeros or cut); 0 = the value's length
};

// Everything a printer of one model knows and how it talks.
struct KeyValueProfile {
    std::string model;
    int flavour = 1;                 // 1 text commands, 2 key-number frames
    int commandLanguage = 1;         // 0 ESC, 1 TSPL, 3 CPCL, 4 ZPL, 5 EPL
    bool answersTextCommands = true; // getval / setval / do
    bool answersKeyFrames = false;   // getkey / setkey
    // Named values ("version", "printer_version", "ppl", "control_codes", …).
    std::map<std::string, std::string> values;
    // Numbered keys with their widths.
    std::map<std::uint16_t, KeySetting> keys;
    // Reply bytes of the actions that answer (e.g. a counter read with "do").
    std::map<std::string, std::string> actionReplies;
    // Appended to every getval answer.
    std::string textReplyTail = std::string(1, '\0');
    // The 256-byte block, kept only by older printers; requested with
    // "ZZZCR" LF / written after "ZZZCW " by TSPL printers, with DC2 "b" /
    // DC2 "c" by printers of any other language.
    bool hasParameterBlock = false;
    std::array<std::uint8_t, 256> parameterBlock{};
    // Two-language printers answer 1B 1B 08 with their current language byte.
    bool answersLanguageQuery = false;
    // Answer to "ZZZGETVERSION" CR LF: 3 or 4 bytes; empty = no answer.
    std::string versionAnswer;
    // Answers to other raw text lines (the line without its CR LF).
    std::map<std::string, std::string> lineReplies;

    // A flavour-1 TSPL label printer.
    static KeyValueProfile TsplFlavour1();
    // A flavour-2 (key-number) TSPL printer.
    static KeyValueProfile Flavour2();
    // A flavour-1 printer that can print in two languages; `current` is the
    // one it is set to (CPCL unless told).
    static KeyValueProfile TwoLanguage(int current = 3);
    // An older printer that keeps its settings only in the parameter block
    // and answers nothing else.
    static KeyValueProfile ParameterBlockOnly(int commandLanguage = 1);
};

// Faults the printer can be told to make.
struct KeyValueFaults {
    bool silent = false;              // never answers
    bool wrongBlockMarker = false;    // block byte 0 is not 78 hex (its sum stays right)
    bool wrongBlockChecksum = false;  // block sum bytes do not match
    std::size_t blockFirstPiece = 0;  // > 0: the block arrives in two pieces, the first this long
    int blockGapReads = 0;            // reads that bring nothing between those pieces
    std::size_t oversizeReplyBy = 0;  // every answer gets this many extra '#' bytes
};

// One "do" action the printer received.
struct ReceivedAction {
    std::string name;
    std::vector<std::string> arguments;  // as written (the first of two without quotes)
    std::string data;                    // raw bytes that followed at once (e.g. 02 after locat_learn)
};

// One key-number frame the printer received.
struct ReceivedKeyFrame {
    bool set = false;
    std::uint8_t accessMode = 0;
    std::uint16_t key = 0;
    std::uint8_t size = 0;
    std::string value;  // setkey only
};

// The protocol brain of a simulated printer: it is fed the bytes the host
// wrote (in any pieces) and produces the answer bytes, queued in pieces the
// way they would arrive. It records every byte it receives. Thread-safe.
class KeyValuePrinter {
public:
    explicit KeyValuePrinter(KeyValueProfile profile);

    // Takes the bytes the host wrote; returns every answer byte queued so far
    // (the pieces joined) and leaves nothing queued.
    std::string onBytes(std::string_view received);
    // Takes the bytes the host wrote; the answers stay queued in their pieces.
    void receive(std::string_view received);
    // What one read of up to `max` bytes brings: bytes of the front piece only
    // (the rest of a piece stays for the next read); an empty string when
    // nothing is queued or the front piece is a gap (a read that brings nothing).
    std::string takeReply(std::size_t max);
    bool replyPending() const;
    // Queues an answer of the test's own (e.g. stale bytes before a command).
    void queueReply(std::string bytes);

    KeyValueProfile& profile() { return profile_; }
    KeyValueFaults& faults() { return faults_; }
    TrafficRecorder& recorder() { return recorder_; }
    std::string received() const { return recorder_.received(); }

    std::vector<ReceivedAction> actions() const;
    std::vector<ReceivedKeyFrame> keyFrames() const;
    std::vector<std::string> lines() const;      // raw text lines, without CR LF
    std::string unknownBytes() const;            // bytes no command claimed
    int blockReads() const;
    int blockWrites() const;                     // accepted block writes
    int rejectedBlockWrites() const;             // blocks whose sum was wrong
    std::string value(const std::string& name) const;
    std::string keyValue(std::uint16_t key) const;

    // Longest text line the printer waits for before it gives up on it.
    static constexpr std::size_t kMaxLine = 4096;

private:
    void process();
    // Handles one command at the front of pending_; false when it needs more bytes.
    bool step();
    void handleTextCommand(std::string_view verb, std::string_view rest);
    void handleKeyFrame(bool set, std::string_view frame);
    void handleLine(std::string_view line);
    void answerBlock(bool tsplForm);
    void acceptBlock(bool tsplForm, std::string_view block);
    void reply(std::string bytes);
    void replyPieces(const std::string& bytes);

    mutable std::mutex mutex_;
    KeyValueProfile profile_;
    KeyValueFaults faults_;
    TrafficRecorder recorder_;
    std::string pending_;
    std::deque<std::string> replies_;  // an empty entry is a gap
    bool lastWasAction_ = false;
    std::vector<ReceivedAction> actions_;
    std::vector<ReceivedKeyFrame> keyFrames_;
    std::vector<std::string> lines_;
    std::string unknown_;
    int blockReads_ = 0;
    int blockWrites_ = 0;
    int rejectedBlockWrites_ = 0;
};

} // namespace zarvo::sim
