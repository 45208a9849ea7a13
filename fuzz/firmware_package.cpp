// Firmware package files, whatever they hold: the section walk must stay
// inside the file, accept only files whose sections end exactly at its end,
// and the transfer of an accepted file must send every byte once and no
// byte of a refused one.
#include <cstdint>
#include <string>
#include <vector>

#include "firmware/FirmwarePackage.h"
#include "firmware/PackageTransfer.h"

using namespace zarvo;

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// A printer that accepts every header and reports success at once.
class AcceptingLink : public PackageLink {
public:
    int write(const std::uint8_t* bytes, std::size_t count) override {
        sent.insert(sent.end(), bytes, bytes + count);
        return 0;
    }
    int read(std::uint8_t* buffer, std::size_t size, std::size_t* count) override {
        check(size >= 1);
        buffer[0] = 0;
        *count = 1;
        return 0;
    }
    void close() override { ++closes; }
    std::vector<std::uint8_t> sent;
    int closes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    const FirmwarePackage p = FirmwarePackage::parse(bytes);
    std::size_t end = 0, steps = 0;
    for (const PackageSection& s : p.sections()) {
        check(s.offset == end);
        check(s.fileName.size() <= 32 && s.version.size() <= 32);
        for (char c : s.fileName + s.version) check(static_cast<std::uint8_t>(c) > 0x20);
        end += kPackageHeaderSize + s.size;
        check(end <= size);
        steps += 1 + (s.size + kPackagePieceSize - 1) / kPackagePieceSize;
    }
    check(p.valid() == (size > 0 && end == size));
    check(p.stepCount() == steps);

    AcceptingLink link;
    const std::string dfu = "do \"dfu\"\r\n";
    PackageTransfer t(bytes, dfu, link, HeaderStatusReading::Once);
    StepOutcome o = t.step();
    for (int guard = 0; !o.ended() && guard < 1000000; ++guard) o = t.step();
    check(o.ended());
    check(link.closes == 1);
    if (p.valid()) {
        check(o.kind == StepOutcome::Kind::Finished);
        check(link.sent.size() == dfu.size() + size);
        check(std::equal(bytes.begin(), bytes.end(), link.sent.begin() + static_cast<std::ptrdiff_t>(dfu.size())));
    } else {
        check(link.sent.empty());
    }
    return 0;
}
