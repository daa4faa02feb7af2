// The sanitizer build checks what it says: a float converted to an integer that cannot hold it
// stops the program (GCC's "undefined" group alone lets it pass).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__has_feature)
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

TEST(SanitizerBuild, AFloatToIntegerOverflowStopsTheProgram) {
  if (!kSanitized) GTEST_SKIP() << "not the sanitizer build";
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(2);  // the report is expected; keep it out of the test's output
    volatile double huge = 1e30;
    volatile int cast = static_cast<int>(huge);
    (void)cast;
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the overflow went unnoticed";
}

}  // namespace
