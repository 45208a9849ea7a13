#pragma once
#include <string>
#include <string_view>

namespace zarvo::sim {

// The traffic log never shows a secret: the Bluetooth password ("bt_pwd",
// key 105) and the Wi-Fi passwords (keys 123 and 125, names holding
// "pwd" or "password"). What the host sends is shown with each secret
// value replaced by '*' bytes of the same length; `secretAnswerNext` is set
// when the bytes end with a read of a secret, so that the answer that
// follows is masked as a whole (MaskSecretAnswer).
std::string MaskSecretsSent(std::string_view bytes, bool& secretAnswerNext);
std::string MaskSecretAnswer(std::string_view bytes);

}  // namespace zarvo::sim
