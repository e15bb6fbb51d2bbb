#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/records.h"

namespace orvin::test {
namespace {

using forms::UpdateProgress;

// The thread's values for an image of n pages, as it reports them: found,
// (restarted into the boot loader, boot loader open,) write started, one
// per page, write finished.
std::vector<int32_t> ThreadValues(uint32_t n, bool from_application) {
  std::vector<int32_t> v =
      from_application ? std::vector<int32_t>{1, 1, 3, 4} : std::vector<int32_t>{1, 4};
  for (uint32_t k = 0; k < n; ++k) v.push_back(static_cast<int32_t>(4 + 100 * k / n));
  v.push_back(100);
  return v;
}

TEST(UpdateProgressTest, PercentRisesFromZeroToHundredWithItsStage) {
  const struct {
    uint32_t pages;
    bool from_application;
    std::vector<int> percents;  // after each report
    std::vector<std::string> stages;
  } cases[] = {
      {0, true, {1, 1, 3, 4, 100}, {"preparing", "preparing", "preparing", "writing", "finishing"}},
      {1, false, {1, 4, 99, 100}, {"preparing", "writing", "writing", "finishing"}},
      {2, false, {1, 4, 51, 99, 100}, {"preparing", "writing", "writing", "writing", "finishing"}},
  };
  for (const auto& c : cases) {
    UpdateProgress progress(c.pages);
    std::vector<int> percents;
    std::vector<std::string> stages;
    for (int32_t value : ThreadValues(c.pages, c.from_application)) {
      progress.Report(value);
      percents.push_back(progress.percent());
      stages.push_back(forms::UpdateStageName(progress.stage()));
    }
    EXPECT_EQ(percents, c.percents) << c.pages;
    EXPECT_EQ(stages, c.stages) << c.pages;
  }

  // A full image: the thread's values pass 100 on the last pages (103 at
  // the end); the percentage never does, never falls, and reaches 100 only
  // once the write is finished.
  UpdateProgress full(100);
  int last = 0;
  for (int32_t value : ThreadValues(100, true)) {
    full.Report(value);
    EXPECT_GE(full.percent(), last);
    EXPECT_LE(full.percent(),
              value == 100 && full.stage() == forms::UpdateStage::kFinishing ? 100 : 99);
    last = full.percent();
  }
  EXPECT_EQ(last, 100);
  EXPECT_EQ(forms::UpdateProgressRecord(full, 100).dump(),
            R"({"type":"progress","percent":100,"stage":"finishing","value":100})");
}

}  // namespace
}  // namespace orvin::test
