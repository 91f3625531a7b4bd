// Build tool: writes Brisel's application icon as SVG to the path given.
#include <exception>
#include <iostream>

#include "app/icon.hpp"
#include "platform/graphics/render.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: brisel_app_icon OUT.svg\n";
    return 2;
  }
  try {
    brisel::gfx::renderSVG({128, 128}, brisel::app::drawIcon, argv[1]);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
