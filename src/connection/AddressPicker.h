#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "connection/NetworkSearch.h"

namespace zarvo {

// What the address picker holds: the rows of the last scan, the chosen row
// and the result its caller reads.
class AddressPicker {
public:
    static constexpr const char* kMarker = "[-]";

    // A new scan starts from an empty list.
    void clear() {
        rows_.clear();
        chosen_.reset();
        address_.clear();
    }
    void add(FoundPrinter row) { rows_.push_back(std::move(row)); }
    // A click on a row: the marker moves there and its address is chosen.
    // A click on no row changes nothing.
    void choose(std::optional<std::size_t> row) {
        if (!row || *row >= rows_.size()) return;
        chosen_ = row;
        address_ = rows_[*row].address;
    }
    void accept() { accepted_ = true; }
    // The close button: nothing is chosen.
    void close() {
        address_.clear();
        accepted_ = false;
    }

    const std::vector<FoundPrinter>& rows() const { return rows_; }
    std::string marker(std::size_t row) const { return chosen_ == row ? kMarker : ""; }
    bool accepted() const { return accepted_; }
    const std::string& address() const { return address_; }
    // The address a caller uses: only when accepted and not empty.
    std::optional<std::string> result() const {
        if (!accepted_ || address_.empty()) return std::nullopt;
        return address_;
    }

private:
    std::vector<FoundPrinter> rows_;
    std::optional<std::size_t> chosen_;
    std::string address_;
    bool accepted_ = false;
};

}  // namespace zarvo
