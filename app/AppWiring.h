#pragma once

namespace app {

// Fills the shell's openers with the application's screens and hands the platform what it reads
// from the application (the language of its own sheets).
void wireServices();
// The vocabulary tab, the category selection sheet and the screens the category screens open.
void wireCategories();

} // namespace app
