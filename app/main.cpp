// The game executable: a window where there is a display, or a headless run with a fixed frame
// time (unattended runs answer the start panels like a first-time player). See app/Run.h.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto opt = app::ParseOptions(args, &error);
  if (!opt) {
    std::fprintf(stderr, "game: %s\n%s", error.c_str(), app::Usage().c_str());
    return 2;
  }
  if (opt->help) {
    std::printf("%s", app::Usage().c_str());
    return 0;
  }
  if (opt->printRecord) return app::PrintRecord(*opt);
  return app::RunGame(*opt);
}
