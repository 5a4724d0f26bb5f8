/*
 * Registers the messages scene, then gives the shared screen registry one factory per native page.
 * Each factory call builds a new search or messages controller through that class's init().
 */
#include "shell/NativePages.h"

#include "shell/bridge/ScreenRegistry.h"
#include "shell/messages/MessageViewController.h"
#include "shell/search/SearchViewController.h"

namespace shell::native_pages {

void registerAll() {
  MessageViewController::registerScene();
  auto& registry = ScreenRegistry::shared();
  registry.setSearchScreenFactory([]() -> std::shared_ptr<ui::ViewController> { return SearchViewController::init(); });
  registry.setMessageScreenFactory([]() -> std::shared_ptr<ui::ViewController> { return MessageViewController::init(); });
}

}  // namespace shell::native_pages
