#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "sim/PrinterProfile.h"

namespace zarvo::sim {

// Printers that keep their settings in the 256-byte parameter block, one per
// model family of the block forms, each a shipped model of that family in its
// command language: the TSPL families are asked with "ZZZCR" / written after
// "ZZZCW ", warbler (ESC) and curlew (CPCL) with DC2 "b" / DC2 "c".
//
//   godwit dunlin avocet avocet_bittern siskin ibis thrush warbler merlin
//   vireo tanager shrike puffin oriole curlew
//
// Every setting their forms show holds a value other than the first item,
// and every byte no form shows is non-zero, so a form that writes a byte it
// does not own, or shows the wrong byte, is seen. dunlin, avocet and siskin
// answer the version query (3 bytes); with version=none they are silent, as
// the older firmware of those families is. The other families never answer it.
std::optional<PrinterProfile> BlockFamilyProfile(std::string_view name);
std::vector<std::string_view> BlockFamilyProfileNames();

}  // namespace zarvo::sim
