// The user's printer list file with any content. Loading must show every line
// of three or more fields, and no edit may lose or change another line.
#include <string>
#include <vector>

#include "FuzzFiles.h"
#include "FuzzInput.h"
#include "core/Clock.h"
#include "printers/PrinterListStore.h"

using namespace zarvo;

namespace {

constexpr std::size_t kMaxInput = 8192;
const std::string kDefaultModel = "Zarvo ZL-420T";

ManualClock& fuzzClock() {
    static ManualClock clock;
    return clock;
}

std::vector<std::string> storedLines(const PrinterListStore& store) { return LoadTextLines(store.listFile()); }

// The entries a fresh load of the file shows.
std::vector<PrinterEntry> freshEntries(const std::filesystem::path& dir) {
    IniStore ini;
    PrinterListStore store(dir, ini, fuzzClock());
    store.load(kDefaultModel);
    return store.entries();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    const std::filesystem::path dir = fuzz::FuzzFolder::get() / "files";
    IniStore ini;
    PrinterListStore store(dir, ini, fuzzClock());
    fuzz::FuzzFolder::write(store.listFile(), fuzz::asText(data, size));
    const std::vector<std::string> original = storedLines(store);

    FUZZ_CHECK(store.load(kDefaultModel));
    const std::vector<PrinterEntry> entries = store.entries();
    FUZZ_CHECK(!entries.empty());
    for (const PrinterEntry& e : entries) {
        FUZZ_CHECK(!e.fieldBreakingTheLine());
        FUZZ_CHECK(PrinterEntry::parse(e.line()) == e);
    }
    // A list with a usable line is left as it is; any other gets the default
    // printer added after what it held.
    bool usable = false;
    for (const std::string& line : original) usable = usable || PrinterEntry::parse(line).has_value();
    std::vector<std::string> expected = original;
    if (!usable) {
        expected.push_back(PrinterListStore::DefaultLine(kDefaultModel));
        FUZZ_CHECK(entries.size() == 1 && entries[0] == *PrinterEntry::parse(expected.back()));
    }
    FUZZ_CHECK(storedLines(store) == expected);
    FUZZ_CHECK(store.unusableLines() + entries.size() == expected.size());

    // Editing the middle entry keeps every other line and entry.
    const std::size_t middle = entries.size() / 2;
    PrinterEntry changed = entries[middle];
    changed.notes = "edited by the fuzzer";
    FUZZ_CHECK(store.replace(entries[middle], middle, changed));
    std::vector<PrinterEntry> wanted = entries;
    wanted[middle] = changed;
    FUZZ_CHECK(freshEntries(dir) == wanted);
    FUZZ_CHECK(storedLines(store).size() == expected.size());

    FUZZ_CHECK(store.readdress(wanted[middle], middle, "127.0.0.9:9100"));
    wanted[middle].portParameter = "NET,127.0.0.9:9100";
    FUZZ_CHECK(freshEntries(dir) == wanted);

    // A field holding the separator is refused and changes nothing.
    PrinterEntry broken = changed;
    broken.name = "split|name";
    FUZZ_CHECK(!store.replace(wanted[middle], middle, broken));
    FUZZ_CHECK(!store.append(broken));
    FUZZ_CHECK(freshEntries(dir) == wanted);

    if (entries.size() > 1) {
        const std::vector<std::string> beforeRemove = storedLines(store);
        FUZZ_CHECK(store.remove(wanted[0], 0));
        wanted.erase(wanted.begin());
        FUZZ_CHECK(store.entries() == wanted);
        FUZZ_CHECK(freshEntries(dir) == wanted);
        FUZZ_CHECK(storedLines(store).size() == beforeRemove.size() - 1);
    }
    return 0;
}
