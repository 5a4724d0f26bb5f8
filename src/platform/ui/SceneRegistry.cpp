/*
 * Keeps one process-wide table of scene factories keyed by storyboard and scene name, and one
 * table mapping segue identifiers to a destination scene. performSegue looks up the segue, builds
 * the destination through instantiate, lets the source prepare it, then pushes it on the source's
 * navigation controller.
 */
#include "platform/ui/SceneRegistry.h"

#include "platform/base/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace ui {

SceneRegistry& SceneRegistry::shared() {
  // Built on first call and kept for the rest of the program; reset empties both tables without
  // destroying it.
  static SceneRegistry registry;
  return registry;
}

void SceneRegistry::registerScene(const std::string& storyboard, const std::string& scene, Factory factory) {
  // Registering the same storyboard and scene pair again replaces the earlier factory.
  scenes_[{storyboard, scene}] = std::move(factory);
}

bool SceneRegistry::hasScene(const std::string& storyboard, const std::string& scene) const {
  return scenes_.count({storyboard, scene}) != 0;
}

std::shared_ptr<ViewController> SceneRegistry::instantiate(const std::string& storyboard,
                                                           const std::string& scene) const {
  auto it = scenes_.find({storyboard, scene});
  // An empty factory is treated like a missing scene.
  if (it == scenes_.end() || !it->second) {
    base::log::warn("no scene \"{}\" in \"{}\"", scene, storyboard);
    return nullptr;
  }
  auto vc = it->second();
  if (!vc) base::log::warn("scene \"{}\" in \"{}\" made nothing", scene, storyboard);
  return vc;
}

void SceneRegistry::registerSegue(const std::string& identifier, const std::string& storyboard,
                                  const std::string& destinationScene) {
  // Segue identifiers share one namespace across storyboards; registering an identifier again
  // replaces its destination.
  segues_[identifier] = {storyboard, destinationScene};
}

std::shared_ptr<ViewController> SceneRegistry::performSegue(const std::string& identifier, ViewController& source) {
  auto it = segues_.find(identifier);
  if (it == segues_.end()) {
    base::log::warn("no segue \"{}\" from {}", identifier, source.kind());
    return nullptr;
  }
  auto nav = source.navigationController();
  if (!nav) {
    base::log::warn("segue \"{}\" needs a navigation controller above {}", identifier, source.kind());
    return nullptr;
  }
  auto destination = instantiate(it->second.first, it->second.second);
  if (!destination) return nullptr;
  // The source prepares the destination before the push. If the push fails, nullptr is returned
  // even though preparation already ran.
  source.prepareForSegue(identifier, destination);
  if (!nav->pushViewController(destination, true)) return nullptr;
  return destination;
}

void SceneRegistry::reset() {
  scenes_.clear();
  segues_.clear();
}

}  // namespace ui
