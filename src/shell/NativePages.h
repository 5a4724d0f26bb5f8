#pragma once
// The shell's own native pages: the search page (the control bars' native action "search")
// and the messages page (the bridge's `message` scheme and the more list's messages entry).
namespace shell::native_pages {

// Registers the "User" scene "MessageViewController" and both pages with the screen registry.
void registerAll();

}  // namespace shell::native_pages
