#include "app/AppWiring.h"

#include "shell/ShellOpeners.h"

namespace app {

void wireServices()
{
    auto& openers = shellOpeners();
    // Not yet in the application, left empty: the first start, the vocabulary tab, the add-word and
    // import screens, the backup and restore sheets with the backup reminder, the learning, browse
    // and category-selection screens, the goal sheet, settings, courses, about and sign-in.
    (void)openers;
}

} // namespace app
