#pragma once
#include <string>
#include <string_view>

namespace zarvo {

enum class DownloadFileType { Image, Template, AutoTemplate };

// The name the chosen file is stored under on the printer. Flavour 2 keeps the
// file's own name. Flavour 1: an image becomes <base>.BMP on a TSPL printer of
// the download list, <base> on a DPL one and <base>.GRF otherwise; a template
// (or auto template) loses its last three characters and takes "BAS" on a TSPL
// printer of the list, otherwise the chosen command language in lower case and
// ".prn" (label.prn with ZPL becomes label.zpl.prn).
std::string GetFileName(std::string_view chosenPath, DownloadFileType type, int flavour, bool inDownloadList,
                        std::string_view printerLanguage, std::string_view pplText);

// A number text left-padded with "0" to four characters ("7" -> "0007"); an
// empty text or one longer than four characters gives "".
std::string MakeUp0(std::string_view text);

}  // namespace zarvo
