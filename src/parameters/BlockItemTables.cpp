/*
 * Builds the resolver that turns a named block item list into captions and, for all but the print
 * speeds, the numbers each caption stands for. The model's speeds and protocol list are moved into
 * the returned closure, so the resolver keeps its own copies after the caller's are gone; the code
 * page and character set lists are fetched from the item tables on each call.
 */
#include "parameters/BlockItemTables.h"

#include "core/TextFiles.h"
#include "parameters/ItemTables.h"

namespace zarvo {

ItemResolver BlockTableResolver(std::vector<std::string> printSpeeds, ValueCaptionList merlinProtocolTypes) {
    return [speeds = std::move(printSpeeds), protocols = std::move(merlinProtocolTypes)](BlockItemList list) {
        ResolvedItems items;
        switch (list) {
        case BlockItemList::DefaultCodepages:
            items.texts = DefaultCodepageCaptions();
            for (const std::string& caption : items.texts) items.values.push_back(CodepageTableValue(caption));
            items.captionOfValue = CodepageTableCaption;
            break;
        case BlockItemList::InternationalCharsets:
            items.texts = InternationalCharsetCaptions();
            for (const std::string& caption : items.texts) items.values.push_back(InternationalCharsetIndex(caption));
            break;
        // Print speeds get captions only: no values are filled, unlike the other three lists, and
        // any other list resolves to empty items.
        case BlockItemList::PrintSpeeds: items.texts = speeds; break;
        case BlockItemList::MerlinProtocolTypes:
            for (std::size_t i = 0; i < protocols.size(); ++i) {
                items.texts.push_back(protocols.Caption(i));
                items.values.push_back(static_cast<int>(parseInteger(protocols.Value(i)).value_or(0)));
            }
            break;
        default: break;
        }
        return items;
    };
}

}  // namespace zarvo
