/*
 * Converts each category word order to and from the text stored for it. Unknown text gives
 * nothing, leaving the default to the caller. The stored text of ByStatus is "status", which
 * differs from its enumerator name.
 */
#include "core/CategoryWordOrder.h"

std::optional<CategoryWordOrder> categoryWordOrderFromRawValue(std::string_view value)
{
    if (value == "default")
        return CategoryWordOrder::Default;
    if (value == "alphabetical")
        return CategoryWordOrder::Alphabetical;
    if (value == "status")
        return CategoryWordOrder::ByStatus;
    if (value == "newest_first")
        return CategoryWordOrder::NewestFirst;
    return std::nullopt;
}

std::string_view rawValue(CategoryWordOrder order)
{
    switch (order) {
    case CategoryWordOrder::Default: return "default";
    case CategoryWordOrder::Alphabetical: return "alphabetical";
    case CategoryWordOrder::ByStatus: return "status";
    case CategoryWordOrder::NewestFirst: return "newest_first";
    }
    // Reached only for a value outside the four enumerators, such as one cast from an integer;
    // such a value reads as the default order.
    return "default";
}
