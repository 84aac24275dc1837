/*
 * Checks the country list loader against files held in memory. Write puts bytes into the inner
 * file system, Load reads them through the outer one, which can be armed to fail, and the tests
 * compare the entries and flags that come out. The list lives as long as its test, so a second
 * Load also shows that the earlier entries are gone.
 */
#include "databases/country_list.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/faulty_file_system.h"
#include "fakes/memory_file_system.h"

namespace zol::databases {
namespace {

class CountryListTest : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::string& bytes) { memory_.PutText(name, bytes); }
  CountryListLoad Load() { return LoadCountryList(files_, list_); }
  // Must stay declared before files_, which is constructed from it.
  testing::MemoryFileSystem memory_;
  testing::FaultyFileSystem files_{memory_};
  CountryList list_;
};

TEST_F(CountryListTest, LinesBecomeEntriesInFileOrderCutTo36) {
  const std::string fifty = "Federal Republic of Germany - DL, DJ, DK, DA, DB -";
  ASSERT_EQ(fifty.size(), 50u);
  // The blank line has to come back as an empty entry, and the blanks before Austria have to
  // survive.
  Write("country.lst", "Albania ZA\r\n" + fifty + "\r\nAndorra C3\r\n\r\n  Austria OE\r\n");
  const CountryListLoad r = Load();
  EXPECT_TRUE(r.Opened);
  EXPECT_FALSE(r.Truncated);
  const std::vector<std::string> want = {"Albania ZA", fifty.substr(0, 36), "Andorra C3", "",
                                         "  Austria OE"};
  EXPECT_EQ(list_.Entries, want);
  EXPECT_EQ(list_.Count(), 5);
}

TEST_F(CountryListTest, LineEndsAndEndOfFileForms) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> entries;
  };
  // The mid-way literal is split after \x1a because the C that follows is a hex digit and would
  // otherwise be read as part of the escape.
  const std::vector<Case> cases = {
      {"empty file", "", {}},
      {"last line without an end", "A\nB", {"A", "B"}},
      {"Unix line ends", "A\nB\n", {"A", "B"}},
      {"Ctrl-Z after the last line", "A\r\nB\r\n\x1a", {"A", "B"}},
      {"Ctrl-Z ends the file mid-way",
       "A\r\nB\x1a"
       "C\r\nD\r\n",
       {"A", "B"}},
      {"exactly 36 kept whole", std::string(36, 'x') + "\n", {std::string(36, 'x')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("country.lst", c.bytes);
    // Even the empty file counts as opened; only its entries are missing.
    EXPECT_TRUE(Load().Opened);
    EXPECT_EQ(list_.Entries, c.entries);
  }
}

TEST_F(CountryListTest, ReadingStopsAt500Entries) {
  std::string bytes;
  for (int i = 1; i <= 503; ++i) bytes += "Country " + std::to_string(i) + "\r\n";
  Write("country.lst", bytes);
  const CountryListLoad r = Load();
  EXPECT_TRUE(r.Truncated);
  ASSERT_EQ(list_.Count(), kCountryListMax);
  EXPECT_EQ(list_.Entries.back(), "Country 500");

  // 500 lines exactly fill the table without loss.
  bytes.clear();
  for (int i = 1; i <= 500; ++i) bytes += "C" + std::to_string(i) + "\n";
  Write("country.lst", bytes);
  EXPECT_FALSE(Load().Truncated);
  EXPECT_EQ(list_.Count(), 500);
}

TEST_F(CountryListTest, MissingOrUnreadableFileLeavesAnEmptyList) {
  // A leftover entry is planted before each load, so a count of 0 proves that the failing path
  // clears the list.
  list_.Entries = {"left over"};
  EXPECT_FALSE(Load().Opened);
  EXPECT_EQ(list_.Count(), 0);

  Write("COUNTRY.LST", "Belgium ON\n");
  // The file exists this time, so Opened can be false only through the read error.
  files_.Arm(testing::FaultyFileSystem::Fault::kReadError);
  list_.Entries = {"left over"};
  EXPECT_FALSE(Load().Opened);
  EXPECT_EQ(list_.Count(), 0);
  files_.Heal();

  memory_ = testing::MemoryFileSystem();
  memory_.MakeFolder("country.lst");
  list_.Entries = {"left over"};
  EXPECT_FALSE(Load().Opened);
  EXPECT_EQ(list_.Count(), 0);
}

TEST_F(CountryListTest, TheFileIsFoundInAnyCase) {
  Write("COUNTRY.LST", "Belgium ON\n");
  EXPECT_TRUE(Load().Opened);
  EXPECT_EQ(list_.Entries, std::vector<std::string>{"Belgium ON"});
}

}  // namespace
}  // namespace zol::databases
