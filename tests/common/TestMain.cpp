#include "common/TestMain.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/Posix.h"
#include "common/SecondProcess.h"
#include "common/TestEnvironment.h"
#include "core/DateUtils.h"
#include "core/FaultInjection.h"
#include "core/FileSizes.h"
#include "core/Parallel.h"

namespace {

// Every test starts in a fresh empty working folder, removed again afterwards: the program
// opens its files by bare name, and no test may see another's files.
class FreshFolderPerTest : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo&) override {
    std::string pattern = (std::filesystem::temp_directory_path() / "prokat-test-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    ASSERT_NE(made, nullptr);
    folder_ = made;
    std::filesystem::current_path(folder_);
  }
  void OnTestEnd(const testing::TestInfo&) override {
    std::filesystem::current_path("/");
    std::error_code ignored;
    // Tests may leave read-only files and folders behind; make them removable first.
    for (auto& entry : std::filesystem::recursive_directory_iterator(folder_, ignored))
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::filesystem::path folder_;
};

// After every test the core's test hooks are back to normal, whatever the test set and however
// it ended: no failing system calls, the local clock's today, the normal split into parts on
// threads of their own, the normal file sizes.
class CoreHooksResetAfterEachTest : public testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const testing::TestInfo&) override {
    core::testing::SetFaultHook(nullptr);
    core::testing::ClearToday();
    core::testing::SetParts(0);
    core::testing::RunPartsOnOneThread(false);
    core::testing::SetFileSizes({});
  }
};

}  // namespace

void WriteFileBytes(const char* name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> ReadFileBytes(const char* name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

int main(int argc, char** argv) {
#ifdef _WIN32
  if (argc > 1 && std::string(argv[1]) == "--second-process") return SecondProcessMain(argc, argv);
#endif
  SetTestEnvironment();
  testing::InitGoogleTest(&argc, argv);
  // Listing the tests (CTest's discovery) needs no application object.
  if (!testing::GTEST_FLAG(list_tests)) PrepareTestProcess(argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new FreshFolderPerTest);
  testing::UnitTest::GetInstance()->listeners().Append(new CoreHooksResetAfterEachTest);
  return RUN_ALL_TESTS();
}
