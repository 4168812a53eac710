#pragma once

namespace app {

// Fills the shell's openers with the screens the application has. Entries whose screens are not
// part of the application yet stay empty: the shell logs the step and opens nothing.
void wireServices();
// The vocabulary tab, the category selection sheet and the screens the category screens open.
void wireCategories();

} // namespace app
