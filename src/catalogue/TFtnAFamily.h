#pragma once
#include <memory>
#include <string>

#include "catalogue/TFtnABase.h"

namespace zarvo {

class TASetFtnA;

// Three-variant helper: model names, three matchers over the variants' USB
// identifiers, each with its own match list.
class TFtnA_ThreeVariants : public TFtnABase {
protected:
    struct Variants {
        const char* entry;
        const char* nameA;
        const char* nameB;
        const char* nameC;
        const char* idA;
        const char* idB;
        const char* idC;
    };
    void setThreeVariants(const Variants& v, bool match1ForNoList = false, bool match2ForAll = false);
    void setTwoVariants(const char* entry, const char* nameA, const char* nameB, const char* idA, const char* idB);
};

class TFtnA_ThePetrel : public TFtnA_ThreeVariants {
public:
    void SetVersionModels() override;
    void SetIdentity() override;
};
class TFtnA_TheFulmar : public TFtnA_ThreeVariants {
public:
    void SetVersionModels() override;
    void SetIdentity() override;
};
class TFtnA_TheRobin : public TFtnA_ThreeVariants {
public:
    void SetVersionModels() override;
    void SetIdentity() override;
};
class TFtnA_TheRedpoll : public TFtnA_ThreeVariants {
public:
    void SetVersionModels() override;
    void SetIdentity() override;
};
class TFtnA_TheGoldcrest : public TFtnA_ThreeVariants {
public:
    void SetVersionModels() override;
    void SetIdentity() override;
};
class TFtnA_TheChiffchaff : public TFtnA_ThreeVariants {
public:
    void SetVersionModels() override;
    void SetIdentity() override;
};
class TFtnA_TheHoopoe : public TFtnA_ThreeVariants {
public:
    void SetVersionModels() override;
    void SetIdentity() override;
    void SetVidPidDisplay() override {}
    void SetTemporaryChecks() override {}
};
class TFtnA_TheWagtail : public TFtnA_ThreeVariants {
public:
    void SetVersionModels() override;
    void SetIdentity() override;
};
class TFtnA_TheFirecrest : public TFtnA_ThreeVariants {
public:
    void SetVersionModels() override;
    void SetIdentity() override;
};
// Model names only; its two buttons follow the connected hardware variant.
class TFtnA_TheLapwing : public TFtnABase {
public:
    void SetVersionModels() override;
    void SetIdentity() override;
    void PrinterSelected(const std::string& entryName) override;
};
// Tool-version models only.
class TFtnA_TheKingfisher : public TFtnABase {
public:
    void SetVersionModels() override;
    void SetIdentity() override {}
    void SetVidPidDisplay() override {}
    void SetTemporaryChecks() override {}
};
// Two variants, VID/PID display and both temporary checks.
class TFtnA_Bullfinch : public TFtnABase {
public:
    void SetVersionModels() override;
    void SetIdentity() override;
    void SetVidPidDisplay() override;
    void SetTemporaryChecks() override;
};
// Short-lived object of the printer dialog: the plain behaviour.
class TFtnA_TheTempA : public TFtnABase {};

// The class for an entry name, in the fixed choosing order; TFtnABase when
// no class serves the name. The object is not set up yet.
std::unique_ptr<TFtnABase> CreateFeatureObject(const std::string& entryName);
// The feature object of a printer selection: created, set up (AllowReset,
// Reset, slots 1-4) and given its tool-version flags.
std::unique_ptr<TFtnABase> ChooseFeatureObject(const std::string& entryName, const TASetFtnA& setter,
                                               bool realTestMode);

}  // namespace zarvo
