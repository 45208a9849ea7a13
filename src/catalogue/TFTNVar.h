#pragma once
#include <map>
#include <string>
#include <vector>

namespace zarvo {

class Settings;

// The feature lists of the catalogue's FTN_ keys as the program knows them,
// and a consistency check of the catalogue file against them (which models
// the program knows for a key but the file does not name). The label tool
// builds them at start-up and decides nothing with them.
class TFTNVar {
public:
    void Build(const Settings& settings);
    // Key → the program's own list for that key.
    const std::map<std::string, std::string>& lists() const { return lists_; }
    // Key → models of the program's list that the catalogue file lacks.
    const std::map<std::string, std::vector<std::string>>& missing() const { return missing_; }

private:
    std::map<std::string, std::string> lists_;
    std::map<std::string, std::vector<std::string>> missing_;
};

}  // namespace zarvo
