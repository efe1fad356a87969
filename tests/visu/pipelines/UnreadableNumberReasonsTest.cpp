// A layout or 3D-surface field that is no finite number keeps the value it always got (0 for a
// layout field, the caller's value for a matrix cell) and its reason, naming the field, reaches
// the log, as a measure point's does.
#include <gtest/gtest.h>

#include <wx/log.h>

#include <string>
#include <vector>

#include "visu/objects/Object3DXml.h"
#include "visu/pipelines/LayoutCreator.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// Catches wxWidgets log messages while it lives: it makes itself the active log target on
// construction, collects each message text in a list, and hands the log back on destruction. Both
// tests create one per bad value just before the read, so the list holds the messages of that read
// alone.
class UnreadableNumberLog : public wxLog {
 public:
  // SetActiveTarget returns the target it replaces; the destructor needs it, or wxLog would keep a
  // pointer to a dead object.
  UnreadableNumberLog() : m_previous(wxLog::SetActiveTarget(this)) {}
  ~UnreadableNumberLog() override { wxLog::SetActiveTarget(m_previous); }
  std::vector<std::string> lines;

 protected:
  void DoLogRecord(wxLogLevel, const wxString& text, const wxLogRecordInfo&) override {
    lines.push_back(text.utf8_string());
  }

 private:
  wxLog* m_previous;
};

// Each fails differently: two are not finite, 1e400 overflows a double, 1.5abc has trailing text,
// and 0x1p3 is hexadecimal, which strtod would take as 8.
const char* const kUnreadableNumbers[] = {"nan", "inf", "1e400", "1.5abc", "0x1p3"};

}  // namespace

TEST(UnreadableNumberReasons, LayoutFieldReadsAsZeroAndSaysWhy) {
  struct Field {
    const char* name;
    float CVisuViewInfo::*value;
  } fields[] = {{"posX", &CVisuViewInfo::m_posX}, {"sizeY", &CVisuViewInfo::m_sizeY}};
  for (const Field& f : fields)
    for (const char* bad : kUnreadableNumbers) {
      SCOPED_TRACE(std::string(f.name) + "=" + bad);
      std::string attributes = "posX=\"0.25\" posY=\"0.25\" sizeX=\"0.5\" sizeY=\"0.5\"";
      const std::string field = std::string(f.name) + "=\"";
      const std::size_t start = attributes.find(field) + field.size();
      // For posX the value starts at 6 and its closing quote is at 10, so the four characters 0.25
      // are replaced.
      attributes.replace(start, attributes.find('"', start) - start, bad);
      UnreadableNumberLog log;
      CVisuLayoutCreator creator(nullptr);
      // The bad field does not fail the read: the single PL_Z view still gives LYT_2DZ.
      ASSERT_EQ(creator.ReadDescription("<LayoutDescription><LayoutType type=\"LYT_3DACS\"/>"
                                        "<Group><View type=\"PL_Z\" " + attributes +
                                        "/></Group></LayoutDescription>"),
                LYT_2DZ);
      const CVisuViewInfo& view = creator.GetGroups().front().front();
      EXPECT_EQ(view.*f.value, 0.0f);
      EXPECT_FLOAT_EQ(view.m_posY, 0.25f);  // the other fields read as ever
      EXPECT_FLOAT_EQ(view.m_sizeX, 0.5f);
      ASSERT_EQ(log.lines.size(), 1u);
      EXPECT_NE(log.lines[0].find(std::string(f.name) + " \"" + bad + "\""), std::string::npos)
          << log.lines[0];
    }
}

TEST(UnreadableNumberReasons, SurfaceMatrixCellKeepsItsValueAndSaysWhy) {
  // The first and last cells, counted from 1 as in the log text.
  for (int cell : {1, 16})
    for (const char* bad : kUnreadableNumbers) {
      SCOPED_TRACE(std::to_string(cell) + "=" + bad);
      std::string cells;
      for (int i = 1; i <= 16; ++i)
        cells += "<cell v=\"" + (i == cell ? std::string(bad) : std::string("2")) + "\"/>";
      double m[16];
      // 7 differs from both 2 and 0, so a kept value cannot pass for a parsed or zeroed one.
      for (double& v : m) v = 7.0;
      UnreadableNumberLog log;
      ASSERT_TRUE(ReadObject3DMatrix("<object3D><matrix>" + cells + "</matrix></object3D>", m));
      for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i + 1 == cell ? 7.0 : 2.0) << i;
      ASSERT_EQ(log.lines.size(), 1u);
      EXPECT_NE(log.lines[0].find("cell " + std::to_string(cell) + " \"" + bad + "\""),
                std::string::npos)
          << log.lines[0];
    }
}
