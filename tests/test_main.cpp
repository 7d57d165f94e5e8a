/*
 * Builds doctest's implementation and starts the tests through RunTestCases.
 */
#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>

#include "test_run.h"

int main(int argc, char** argv) {
  doctest::Context context(argc, argv);
  return zapotine::testing::RunTestCases(context);
}
