#pragma once
#include <string>
#include <vector>

#include "parameters/BlockCodec.h"
#include "parameters/ValueCaptionList.h"

namespace zarvo {

// The named item lists of the block forms, from the item tables: the default
// code page captions with their table values (and the table's caption of a
// block value), the international character sets with their indexes, and
// the two lists that depend on the model, which the form computes first: its
// print speed items and Merlin's protocol types (value=caption lines; their
// values are what byte 61 holds, a line whose value is no number gives 0).
ItemResolver BlockTableResolver(std::vector<std::string> printSpeeds, ValueCaptionList merlinProtocolTypes = {});

}  // namespace zarvo
