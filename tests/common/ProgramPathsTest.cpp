/*
 * Checks that the data folder is data/ beside the running executable unless ZD_DATA_DIR names
 * another; the variable counts at each call, so it is set or cleared before each check.
 */
#include "common/ProgramPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

using namespace ZenaraDental;

bool IsDir(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(ProgramPaths, DataFolderBesideTheExecutableAndOverride) {
  const std::string program = ProgramDirectory();
  ASSERT_FALSE(program.empty());
  EXPECT_TRUE(IsDir(program));

  ::unsetenv("ZD_DATA_DIR");
  // The build links data/ beside every test executable.
  EXPECT_EQ(ProgramDataDirectory(), program + "/data");
  EXPECT_EQ(ProgramDataFile("x.xml"), program + "/data/x.xml");

  ::setenv("ZD_DATA_DIR", "/tmp/zd-data//", 1);
  // Both trailing slashes are dropped.
  EXPECT_EQ(ProgramDataDirectory(), "/tmp/zd-data");
  ::setenv("ZD_DATA_DIR", "", 1);
  // A variable set to nothing counts as unset.
  EXPECT_EQ(ProgramDataDirectory(), program + "/data");
  ::unsetenv("ZD_DATA_DIR");
}

}  // namespace
