// portal-client: the portal client, headless, against the built-in demo portal or a real backend.
#include <cstdio>

int main(int argc, char** argv) {
  std::puts("portal-client");
  return 0;
}
