#pragma once
// Stands in for the interface files that describe screens ("User", "Setting"): scenes are made by
// registered factories, and segues push a registered scene from a source controller.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace ui {

class ViewController;

class SceneRegistry {
 public:
  using Factory = std::function<std::shared_ptr<ViewController>()>;

  static SceneRegistry& shared();

  void registerScene(const std::string& storyboard, const std::string& scene, Factory factory);
  bool hasScene(const std::string& storyboard, const std::string& scene) const;
  // A new controller of the scene; nullptr with a log line when the scene is unknown.
  std::shared_ptr<ViewController> instantiate(const std::string& storyboard, const std::string& scene) const;

  // A segue shows the destination scene of its storyboard.
  void registerSegue(const std::string& identifier, const std::string& storyboard, const std::string& destinationScene);
  // Makes the destination, lets the source prepare it, and pushes it on the source's navigation
  // controller. nullptr with a log line when the segue is unknown or there is no navigation
  // controller.
  std::shared_ptr<ViewController> performSegue(const std::string& identifier, ViewController& source);

  void reset();

 private:
  std::map<std::pair<std::string, std::string>, Factory> scenes_;
  std::map<std::string, std::pair<std::string, std::string>> segues_;
};

}  // namespace ui
