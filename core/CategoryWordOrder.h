#pragma once

#include <optional>
#include <string_view>

// The order of the words inside one category, kept per category by the category screen.
enum class CategoryWordOrder { Default, Alphabetical, ByStatus, NewestFirst };
std::optional<CategoryWordOrder> categoryWordOrderFromRawValue(std::string_view rawValue);
std::string_view rawValue(CategoryWordOrder order);
