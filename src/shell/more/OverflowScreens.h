#pragma once
// Puts the overflow presentations in place: the template 2 and 3 tab bars, template 4's grid
// page and the list page of every other template.
namespace shell::overflow_screens {

void registerAll();

}  // namespace shell::overflow_screens
