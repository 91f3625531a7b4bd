// Where the programs find the forecast service: the test builds take it
// from the environment, the installed programs only from the build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/local_server.hpp"

namespace brisel {
namespace {

// The whole file at once: the programs carry their debug information.
std::string bytesOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(std::filesystem::file_size(path), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// A program that reads the variable carries its name; one built without the
// override has nothing that could read it.
TEST(ServiceAddress, OnlyTheTestBuildsReadItFromTheEnvironment) {
  const struct {
    const char* program;
    bool reads;
  } programs[] = {
      {BRISEL_BINARY, false},    {BRISEL_BAR_BINARY, false},    {BRISEL_APP_BINARY, false},
      {BRISEL_E2E_BINARY, true}, {BRISEL_E2E_BAR_BINARY, true}, {BRISEL_APP_E2E_BINARY, true},
  };
  for (const auto& p : programs) {
    const std::string bytes = bytesOf(p.program);
    ASSERT_FALSE(bytes.empty()) << p.program;
    EXPECT_EQ(bytes.find(testing::kServiceURLVariable) != std::string::npos, p.reads) << p.program;
  }
}

}  // namespace
}  // namespace brisel
