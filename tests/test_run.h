// Runs the test cases that doctest's options choose. A run that runs none fails: a filter (-tc)
// that matches no test case, a case renamed or a pattern mistyped, would pass without testing
// anything.
#pragma once

#include <doctest/doctest.h>

#include <iostream>

namespace zapotine::testing {

// How many test cases the run ran, told at its end.
inline unsigned gTestCasesRun = 0;

class RunCounter final : public doctest::IReporter {
 public:
  explicit RunCounter(const doctest::ContextOptions&) {}
  void report_query(const doctest::QueryData&) override {}
  void test_run_start() override {}
  void test_run_end(const doctest::TestRunStats& stats) override {
    gTestCasesRun = stats.numTestCasesPassingFilters;
  }
  void test_case_start(const doctest::TestCaseData&) override {}
  void test_case_reenter(const doctest::TestCaseData&) override {}
  void test_case_end(const doctest::CurrentTestCaseStats&) override {}
  void test_case_exception(const doctest::TestCaseException&) override {}
  void subcase_start(const doctest::SubcaseSignature&) override {}
  void subcase_end() override {}
  void log_assert(const doctest::AssertData&) override {}
  void log_message(const doctest::MessageData&) override {}
  void test_case_skipped(const doctest::TestCaseData&) override {}
};

REGISTER_LISTENER("test cases run", 1, RunCounter);

inline int RunTestCases(doctest::Context& context) {
  const int status = context.run();
  if (context.shouldExit() || status != 0) {
    return status;
  }
  if (gTestCasesRun == 0) {
    std::cerr << "No test case ran: the options chose none.\n";
    return 1;
  }
  return status;
}

}  // namespace zapotine::testing
