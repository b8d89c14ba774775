// A workspace passes nothing but memory from one calculation to the next: every outcome on a
// shared workspace (and in a reused outcome) equals the outcome of a calculation on its own,
// whatever came before it: long values, failures, stops, memory shortages, other settings.
// ZIFFRANT_SEED and ZIFFRANT_ITERATIONS change the seed and the number of calculations.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "calc/Calculate.h"
#include "calc/Evaluate.h"
#include "tests/calc/RandomExpressions.h"

namespace {

// Stops the calculation before its operation number `stopAt` (0: never).
class CStopper : public CCalcObserver {
public:
  explicit CStopper(std::uint64_t stopAt) : m_nStopAt(stopAt) {}
  void OnProgress(int) override {}
  bool IsCancelled() const override { return m_nStopAt != 0 && ++m_nAsked >= m_nStopAt; }

private:
  std::uint64_t m_nStopAt;
  mutable std::uint64_t m_nAsked = 0;
};

std::string Describe(const CCalcOutcome& o) {
  return "failure " + std::to_string(static_cast<int>(o.m_failure)) + " «" + std::string(o.m_strMessage) + "» checked «" +
         o.m_strChecked + "» marked " + std::to_string(o.m_bMarked) + std::to_string(o.m_bShowChecked) +
         std::to_string(o.m_bMarkFirst) + " " + std::to_string(o.m_nMarkStart) + ".." + std::to_string(o.m_nMarkEnd) +
         " " + std::to_string(o.m_nCheckedMarkStart) + ".." + std::to_string(o.m_nCheckedMarkEnd) + " value «" +
         o.m_strValue + "» digits " + std::to_string(o.m_nIntDigits) + "," + std::to_string(o.m_nFracDigits) +
         " full «" + o.m_strFull + "» short «" + o.m_strShort + "» operations " + std::to_string(o.m_nOperations);
}

// Texts that leave much behind in a workspace, or end half way: long operands and results,
// deep brackets, failures of every kind.
std::vector<std::string> Heavy() {
  const std::string long1(3000, '7');
  const std::string long2 = "1," + std::string(60, '3');
  return {
      "2^3000",
      long1 + "*" + long1 + "-" + long1,
      long2 + "/7+" + long2,
      "1/0+2^10",
      "9^99999",
      "2++3",
      " (1+2 ",
      std::string(2000, '(') + "2*3" + std::string(2000, ')'),
      "(1+2)*(3+4)*(5+6)+(7-8)*(9-10)-(11/3)^2",
      "2^(0-3)+(-2)^3",
      "12345678901234567890123456789*98765432109876543210",
  };
}

TEST(CWorkspaceTest, ASharedWorkspaceGivesEveryCalculationItsOwnOutcome) {
  const std::uint64_t seed = EnvNumber("ZIFFRANT_SEED", 20261219);
  const std::uint64_t iterations = EnvNumber("ZIFFRANT_ITERATIONS", 4000);
  std::mt19937_64 rng(seed);
  CGenerator generator(seed);
  const std::vector<std::string> heavy = Heavy();
  CCalcWorkspace workspace;
  CCalcOutcome outcome;
  for (std::uint64_t i = 0; i < iterations; ++i) {
    const std::string text = rng() % 6 == 0 ? heavy[rng() % heavy.size()] : generator.Expression();
    CCalcSettings settings;
    settings.m_nRounding = static_cast<std::uint32_t>(rng() % 51);
    settings.m_nVisibleDigits = rng() % 3 == 0 ? CCalcSettings::kAllDigits : 51 + static_cast<std::uint32_t>(rng() % 100);
    settings.m_bFullForm = rng() % 4 != 0;
    settings.m_bShortForm = rng() % 2 == 0;
    settings.m_bCheckedText = rng() % 2 == 0;
    // Now and then a calculation stopped after a few operations.
    const std::uint64_t stopAt = rng() % 8 == 0 ? 1 + rng() % 4 : 0;
    CStopper alone(stopAt), shared(stopAt);
    const CCalcOutcome expected = Calculate(text, settings, &alone);
    Calculate(text, settings, &shared, workspace, outcome);
    ASSERT_EQ(Describe(outcome), Describe(expected))
        << "«" << text << "», calculation " << i << ", seed " << seed << " (ZIFFRANT_SEED)";
  }
}

// An observer that calculates on the workspace of the calculation it observes, as a second
// thread could: the inner calculation finds the workspace in use and works without it.
class CReentrant : public CCalcObserver {
public:
  explicit CReentrant(CCalcWorkspace& workspace) : m_workspace(workspace) {}
  void OnProgress(int) override {
    Calculate("(1,5+2)*3-2^5/7", CCalcSettings(), nullptr, m_workspace, m_inner);
    m_vInner.push_back(m_inner.m_strFull);
  }
  bool IsCancelled() const override { return false; }

  std::vector<std::string> m_vInner;

private:
  CCalcWorkspace& m_workspace;
  CCalcOutcome m_inner;
};

TEST(CWorkspaceTest, AWorkspaceInUseIsLeftToTheCalculationThatHasIt) {
  CCalcWorkspace workspace;
  CReentrant observer(workspace);
  const std::string text = "(2+3)*(4+5)-(6+7)*(8+9)+(1/3)^2";
  const CCalcOutcome expected = Calculate(text, CCalcSettings());
  CCalcOutcome outcome;
  Calculate(text, CCalcSettings(), &observer, workspace, outcome);
  EXPECT_EQ(Describe(outcome), Describe(expected));
  ASSERT_FALSE(observer.m_vInner.empty());
  const std::string inner = Calculate("(1,5+2)*3-2^5/7", CCalcSettings()).m_strFull;
  for (const std::string& got : observer.m_vInner) EXPECT_EQ(got, inner);
}

TEST(CWorkspaceTest, ThreadsSharingAWorkspaceEachGetTheirOutcome) {
  const std::vector<std::string> texts = {"12345*67891", "(12,5+7,25)*3/4", "0,5^10", "2^300-1", "1/7+1/9"};
  std::vector<std::string> expected;
  for (const std::string& t : texts) expected.push_back(Calculate(t, CCalcSettings()).m_strFull);
  CCalcWorkspace workspace;
  std::vector<std::string> faults[4];
  std::vector<std::thread> threads;
  for (int k = 0; k < 4; ++k) {
    threads.emplace_back([&, k] {
      CCalcOutcome outcome;
      for (int i = 0; i < 2000; ++i) {
        const std::size_t t = static_cast<std::size_t>(i + k) % texts.size();
        Calculate(texts[t], CCalcSettings(), nullptr, workspace, outcome);
        if (outcome.m_strFull != expected[t]) faults[k].push_back(texts[t] + " gave " + outcome.m_strFull);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (const auto& f : faults) EXPECT_TRUE(f.empty()) << f.front();
}

// What a workspace keeps after a calculation is bounded, however large the calculation was.
TEST(CWorkspaceTest, TheMemoryKeptIsBounded) {
  CEvaluationMemory memory;
  std::string sum = "1";
  for (int i = 0; i < 200000; ++i) sum += "+(2*3)";
  const std::string square = std::string(20000, '9') + "*" + std::string(20000, '9');
  // A small bound, so that calculations of a few thousand digits go beyond it.
  const std::size_t kept = 4096;
  for (const std::string& text : {sum, square}) {
    CEvaluation evaluation(text, 50, 100000, memory);
    std::string result;
    ASSERT_EQ(evaluation.Run(result), CFailure::kNone);
    memory.Trim(kept);
    EXPECT_LE(memory.program.slots.capacity() * sizeof(Parse::CSlot), kept);
    EXPECT_LE(memory.program.top.capacity() * sizeof(Parse::CSlot), kept);
    EXPECT_LE(memory.program.groups.capacity() * sizeof(Parse::CGroup), kept);
    EXPECT_LE(memory.values.capacity() * sizeof(LargeValue), kept);
    std::size_t limbs = 0;
    for (std::size_t i = 1; i < memory.values.size(); ++i) limbs += memory.values[i].m_limbs.capacity();
    EXPECT_LE(limbs * sizeof(DigitKernels::Limb), 2 * kept);
    for (const LargeValue* v : {&memory.scratchA, &memory.scratchB, &memory.result})
      EXPECT_LE(v->m_limbs.capacity() * sizeof(DigitKernels::Limb), 2 * kept);
  }
  // What stays serves the next calculation, also after everything went (as after a memory
  // shortage): the value 1 of the reciprocals stays.
  for (const std::size_t trimmed : {kept, std::size_t{0}}) {
    memory.Trim(trimmed);
    for (const char* text : {"12345*67891", "2^(0-3)", "(1/3)^(-2)"}) {
      CEvaluation evaluation(text, 50, 100000, memory);
      std::string result;
      ASSERT_EQ(evaluation.Run(result), CFailure::kNone);
      CEvaluationMemory fresh;
      CEvaluation alone(text, 50, 100000, fresh);
      std::string expected;
      ASSERT_EQ(alone.Run(expected), CFailure::kNone);
      EXPECT_EQ(result, expected) << text;
    }
  }
}

}  // namespace
