#pragma once
// Registers what each layer provides with the seams below it (screens, services, handlers),
// so that every way of starting the application (the program, the benchmarks) runs the same set.

namespace app {

void registerProvidedScreensAndServices();

}  // namespace app
