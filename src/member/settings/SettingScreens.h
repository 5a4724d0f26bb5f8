#pragma once
// Makes the settings screen known to the shell: the "Setting" scene and the settings factory
// that the page bridge's `setting` links use.
namespace member::setting_screens {

void registerScreens();

}  // namespace member::setting_screens
