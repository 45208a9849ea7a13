#pragma once
#include <cstdint>
#include <string>

#include "sim/SimulatedPrinter.h"

namespace zarvo::sim {

// Firmware package mode. The key/value command do "dfu" starts it; from then
// on the printer takes sections: a 76-byte header (S at offset 4, LE),
// answered with one status byte (0 accepted), then S data bytes without
// answer. What it received is kept in the file store as kind "firmware",
// name "package", so tests compare it byte for byte with the file.
//
// The printer knows the package has ended when no further header begins
// within a quiet time after a section's data: it plans the result byte for
// quiet + flash time after the last data byte and takes the plan back when
// the first byte of another header arrives. The quiet time must outlast the
// host's wait for a status byte (a section without data ends at its header,
// and the next header follows only after that wait). Key/value commands after a
// complete section also end the mode. Faults (FaultPlan's package block):
// status code K at section N, no status at section N, the connection dropped
// when header N arrives (the printer stays gone), result code K, a result
// only after 101 s, no result.
class PackageHandler : public CommandHandler {
public:
    Match handle(SimulatedPrinter& printer, std::string_view input) override;
    ClaimStep takeClaimed(SimulatedPrinter& printer, std::string_view bytes) override;
    void claimAbandoned(SimulatedPrinter& printer) override;

private:
    enum class State { Header, Data, Done };
    void onHeader(SimulatedPrinter& printer);
    void sectionEnded(SimulatedPrinter& printer);
    void keep(SimulatedPrinter& printer, std::string_view bytes);

    State state_ = State::Done;
    std::string header_;
    std::uint64_t left_ = 0;
    int section_ = 0;
};

}  // namespace zarvo::sim
