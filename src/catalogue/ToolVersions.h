#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarvo {

// One offered tool-version of a printer model.
class TObj_Ult_PrtVerOfToolA {
public:
    TObj_Ult_PrtVerOfToolA(std::string k, std::string n, std::string d)
        : key(std::move(k)), name(std::move(n)), description(std::move(d)) {}
    std::string key;          // stored in the printer entry: "0", "1", "2" or "99"
    std::string name;         // shown in the version box
    std::string description;  // shown in the description memo
};

// Owns the offered tool-version records of one model.
class TObj_Ult_PrtVerOfToolMg {
public:
    TObj_Ult_PrtVerOfToolMg() = default;
    ~TObj_Ult_PrtVerOfToolMg() { Clear(); }
    TObj_Ult_PrtVerOfToolMg(const TObj_Ult_PrtVerOfToolMg&) = delete;
    TObj_Ult_PrtVerOfToolMg& operator=(const TObj_Ult_PrtVerOfToolMg&) = delete;

    // Frees every record, last first.
    void Clear();
    // Appends a record; the manager owns it from then on.
    void Add(std::unique_ptr<TObj_Ult_PrtVerOfToolA> record);
    std::size_t Count() const { return records_.size(); }
    const TObj_Ult_PrtVerOfToolA& At(std::size_t i) const { return *records_.at(i); }

private:
    std::vector<std::unique_ptr<TObj_Ult_PrtVerOfToolA>> records_;
};

// Lines "key=name", built together with the records; the dialog shows the
// names and maps a chosen name back to its key.
struct KeyNameList {
    std::vector<std::string> lines;
    void Clear() { lines.clear(); }
    void Add(const std::string& key, const std::string& name) { lines.push_back(key + "=" + name); }
    std::vector<std::string> Names() const;
    // The key of the first line whose name equals `name`.
    std::optional<std::string> KeyOf(const std::string& name) const;
    // The name of the first line whose key equals `key`.
    std::optional<std::string> NameOf(const std::string& key) const;
};

}  // namespace zarvo
