// Test entry: writes the capture test files and registers them as file
// sources once per process, before any test runs.

#include "CaptureFiles.h"

#include <gtest/gtest.h>

#include <exception>
#include <memory>

namespace ruvqr::capture::test {

namespace {

class TCaptureEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    try {
      CreateAndRegisterFiles(FFiles);
    } catch (const std::exception &error) {
      FAIL() << "cannot prepare the capture test files: " << error.what();
    }
  }
  void TearDown() override { RemoveFiles(FFiles); }
  const TCaptureFiles &Files() const { return FFiles; }

private:
  TCaptureFiles FFiles;
};

TCaptureEnvironment *Environment = nullptr;

} // namespace

const TCaptureFiles &Files() {
  return Environment->Files();
}

} // namespace ruvqr::capture::test

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  using ruvqr::capture::test::TCaptureEnvironment;
  // gtest owns the environment once it is added.
  auto environment = std::make_unique<TCaptureEnvironment>();
  ruvqr::capture::test::Environment = environment.get();
  ::testing::AddGlobalTestEnvironment(environment.release());
  return RUN_ALL_TESTS();
}
