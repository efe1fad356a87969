// Tables of cases for coded values: each text is read into a value holder, which must keep it
// and give the expected value, printed code and description.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamodel/CodedDataType.h"

namespace zdtest {

struct CodeCase {
  const char* text;
  int32_t value;
  const char* printed;
  const char* description;
};

template <class E>
void CheckCodes(const std::vector<CodeCase>& cases) {
  for (const CodeCase& c : cases) {
    ZenaraDental::DataModule::CodedStringDataType<E> holder{std::string(c.text)};
    EXPECT_EQ(holder.GetValue(), c.value) << c.text;
    EXPECT_FALSE(holder.IsUnset()) << c.text;
    EXPECT_EQ(holder.GetCode(), c.text);
    EXPECT_EQ(holder.ToString(), c.printed) << c.text;
    EXPECT_EQ(holder.Describe(), "'" + std::string(c.printed) + "' (" + c.description + ")")
        << c.text;
  }
}

}  // namespace zdtest
