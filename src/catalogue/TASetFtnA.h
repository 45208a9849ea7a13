#pragma once
#include <string>

namespace zarvo {

class TFtnABase;

// Sets the tool-version flags of a feature object from the built-in lists,
// and maps the internal hardware-variant names to library model names.
class TASetFtnA {
public:
    // `realTestMode`: the developer real-test mode; only then is version 99
    // offered (otherwise that flag keeps its value).
    void SetFlags(TFtnABase& object, const std::string& name, bool realTestMode) const;
    // The library model name of a hardware-variant name; false when the name
    // is not one of the variants.
    bool MapVariant(const std::string& name, std::string& libraryModel) const;
};

}  // namespace zarvo
