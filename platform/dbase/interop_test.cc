// Files this kit writes open in other dBASE tools, and files they write open
// here: Debian's python3-dbf and dbview, run on the test's files.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <fstream>

#include "fakes/dbase_test_util.h"

namespace zol::dbase {
namespace {

using testutil::KitTest;
using testutil::Pad;

// Runs a shell command; returns its standard output, or nothing on failure.
std::optional<std::string> RunCommand(const std::string& cmd) {
  // popen goes through the shell, so redirections and || work in cmd. Only standard output is
  // captured, unless cmd itself adds 2>&1.
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return std::nullopt;
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // pclose waits for the command and yields its wait status. Death by a signal counts as failure
  // just like a non-zero exit, and output already read is then dropped.
  const int rc = pclose(p);
  if (rc == -1 || !WIFEXITED(rc) || WEXITSTATUS(rc) != 0) return std::nullopt;
  return out;
}

// Imports the module rather than looking for the interpreter, since python3 can be present without
// dbf.
bool HavePythonDbf() {
  return RunCommand("/usr/bin/python3 -c 'import dbf' 2>/dev/null").has_value();
}

// The inner block destroys the stream, which flushes and closes script.py before the interpreter
// reads it. On failure the script runs a second time with || true, so that the exit status is zero
// and RunCommand hands back the traceback for the message.
std::string Python(const std::string& script) {
  { std::ofstream("script.py") << script; }
  auto out = RunCommand("/usr/bin/python3 script.py 2>&1");
  EXPECT_TRUE(out.has_value())
      << "python3 failed: " << RunCommand("/usr/bin/python3 script.py 2>&1 || true").value_or("");
  return out.value_or("");
}

class InteropTest : public KitTest {
 protected:
  // Leaves one filled record (Ada), one marked deleted but still in the file (Bob) and one with
  // only a name (Cy). CloseAll comes last because other programs read the file next.
  void MakeFile() {
    MakePeople({"Ada", "Bob", "Cy"});
    ASSERT_TRUE(ws_->GO(1));
    p_.BORN = "12/10/15";
    p_.WEIGHT = 61.5;
    p_.COUNT = 7;
    ASSERT_TRUE(ws_->Replace());
    ASSERT_TRUE(ws_->GO(2));
    ASSERT_TRUE(ws_->DeleteRec());
    ws_->CloseAll();
  }
};

TEST_F(InteropTest, PythonDbfReadsOurFile) {
  if (!HavePythonDbf())
    GTEST_SKIP() << "python3-dbf is not installed (apt-get install python3-dbf)";
  MakeFile();
  const std::string out = Python(R"(
import dbf
t = dbf.Table('PEOPLE.DBF')
t.open(dbf.READ_ONLY)
print(len(t), t.field_names)
for r in t:
    print(repr(r.name), r.born, r.weight, r.count, dbf.is_deleted(r))
t.close()
)");
  // Names keep their padding to 10 characters, a blank date reads as None, and Bob is still
  // counted among the three.
  EXPECT_EQ(out,
            "3 ['name', 'born', 'weight', 'count']\n"
            "'Ada       ' 2015-12-10 61.5 7 False\n"
            "'Bob       ' None 0.0 0 True\n"
            "'Cy        ' None 0.0 0 False\n");
}

TEST_F(InteropTest, WeOpenAndExtendAFilePythonDbfWrote) {
  if (!HavePythonDbf())
    GTEST_SKIP() << "python3-dbf is not installed (apt-get install python3-dbf)";
  Python(R"(
import dbf, datetime
t = dbf.Table('FOREIGN.DBF', 'name C(10); born D; weight N(7,2); count N(4,0)', dbf_type='db3')
t.open(dbf.READ_WRITE)
t.append(('Dora', datetime.date(1995, 3, 15), 70.25, 12))
t.append(('Eve', None, 0, 0))
t.close()
)");
  ASSERT_TRUE(ws_->USE("foreign", p_.Var()));
  ASSERT_EQ(ws_->RecCount(), 2);
  // No GO precedes these checks: USE itself must have loaded record 1 into p_.
  EXPECT_EQ(p_.NAME, Pad("Dora", 10));
  EXPECT_EQ(p_.BORN, "03/15/95");
  EXPECT_DOUBLE_EQ(p_.WEIGHT, 70.25);
  EXPECT_EQ(p_.COUNT, 12);
  ASSERT_TRUE(ws_->Index_On("FOREIGN", NameKey()));
  ws_->ClearRecord();
  p_.NAME = Pad("Abe", 10);
  p_.BORN = "01/02/03";
  ASSERT_TRUE(ws_->Append());
  // Two letters must find the whole key "Abe". Record 3 was appended after the index was built, so
  // this also shows that Append updates the index.
  ASSERT_TRUE(ws_->FIND("Ab"));
  EXPECT_EQ(ws_->RecNo(), 3);
  ws_->CloseAll();
  const std::string out = Python(R"(
import dbf
t = dbf.Table('FOREIGN.DBF')
t.open(dbf.READ_ONLY)
for r in t:
    print(r.name.strip(), r.born, r.count)
t.close()
)");
  // Records come in file order, not name order, so Abe is last; 01/02/03 was taken as month, day,
  // year.
  EXPECT_EQ(out, "Dora 1995-03-15 12\nEve None 0\nAbe 2003-01-02 0\n");
}

TEST_F(InteropTest, DbviewShowsOurRecords) {
  if (!RunCommand("command -v dbview >/dev/null"))
    GTEST_SKIP() << "dbview is not installed (apt-get install dbview)";
  MakeFile();
  const auto out = RunCommand("dbview -b -t -D PEOPLE.DBF");
  ASSERT_TRUE(out);
  EXPECT_NE(out->find("Ada:20151210:61.50:7:"), std::string::npos) << *out;
  EXPECT_NE(out->find("Cy:"), std::string::npos) << *out;
  const auto info = RunCommand("dbview -i -e PEOPLE.DBF");
  ASSERT_TRUE(info);
  // Three records in the header's count, the deleted one among them.
  EXPECT_NE(info->find("Number of recs: 3\n"), std::string::npos) << *info;
}

}  // namespace
}  // namespace zol::dbase
