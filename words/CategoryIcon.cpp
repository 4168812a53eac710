/*
 * Finds a category's icon by probing the image bundle in a fixed order: the custom name, then
 * "cat_ic_" plus the custom name, then "cat_ic_" plus the id.
 */
#include "words/CategoryIcon.h"

#include "persistence/Category.h"
#include "platform/kit/Image.h"

namespace words {

std::string categoryIconName(const Category& category)
{
    // A name counts as present when loading it at size 24 gives a non-null image. An empty name
    // never counts.
    auto exists = [](const std::string& name) { return !name.empty() && !platform::kit::Image::named(name, 24).isNull(); };
    if (category.customIcon) {
        if (exists(*category.customIcon))
            return *category.customIcon;
        if (exists("cat_ic_" + *category.customIcon))
            return "cat_ic_" + *category.customIcon;
    }
    if (category.id && exists("cat_ic_" + *category.id))
        return "cat_ic_" + *category.id;
    return "";
}

} // namespace words
