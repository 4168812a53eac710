#pragma once

#include <string>

class Category;

namespace words {

// The image name of a category's icon: its custom icon when that name (or "cat_ic_" followed by
// it) is an image of the bundle, else the standard icon of its id, else the empty text. Main thread.
std::string categoryIconName(const Category& category);

} // namespace words
