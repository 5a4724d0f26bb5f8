#pragma once
// A readable text dump of what a window shows: its controllers, their views, the alerts.
#include <memory>
#include <string>

namespace ui {

class Image;
class View;
class ViewController;
class Window;

// The whole window: the controller tree from the root (the shown path in full, other tabs
// and stack entries as one line each), the views of shown controllers, presented controllers,
// then the alerts on screen.
std::string dumpTree(const Window& window);
std::string dumpTree(const std::shared_ptr<Window>& window);
// One controller and what it shows, indented by `indent` levels.
std::string dumpController(const ViewController& controller, int indent = 0);
// One view subtree (hidden subtrees as one line), indented by `indent` levels.
std::string dumpView(const View& view, int indent = 0);
// The alerts on screen, one line each.
std::string dumpAlerts(int indent = 0);

// An image as dumps show it (its own one-line description), "-" for none.
std::string describeImage(const std::shared_ptr<Image>& image);

}  // namespace ui
